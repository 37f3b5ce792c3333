/*
 * Checks the bundle once and hands the one report to a JSON or a text printer, then takes the exit
 * status from the same problem count by which both printers judge the bundle.
 */
#include "VerifyCommand.h"

#include <iostream>

#include "BundleVerifier.h"
#include "Counted.h"
#include "ombel/PyJSON.h"

namespace ombel {

namespace {

// A bundle is good by problemCount(), not by an empty list, because problems can be counted in
// unlistedProblems without a sentence of their own.
void printJSON(const std::string& bundle, const BundleReport& report) {
  PyJSON::Array problems;
  for (const std::string& problem : report.problems) problems.push_back(PyJSON::string(problem));
  const PyJSON object = PyJSON::object({{"bundle", PyJSON::string(bundle)},
                                        {"good", PyJSON::boolean(report.problemCount() == 0)},
                                        {"notes", PyJSON::integer(report.notes)},
                                        {"attachments", PyJSON::integer(report.attachments)},
                                        {"problems", PyJSON::array(std::move(problems))},
                                        {"more_problems", PyJSON::integer(report.unlistedProblems)}});
  std::cout << object.indented() << '\n';
}

// Listed problems come first, then the number left out, and the verdict last, so the final line
// alone tells the outcome.
void printText(const std::string& bundle, const BundleReport& report) {
  for (const std::string& problem : report.problems) std::cout << "problem: " << problem << '\n';
  if (report.unlistedProblems > 0)
    std::cout << "and " << counted(report.unlistedProblems, "more problem", "more problems")
              << ", not listed\n";
  if (report.problemCount() > 0)
    std::cout << bundle << ": " << counted(report.problemCount(), "problem", "problems") << " found\n";
  else
    std::cout << bundle << ": a good bundle with " << counted(report.notes, "note", "notes") << " and "
              << counted(report.attachments, "picture", "pictures") << '\n';
}

}  // namespace

// Problems in the bundle are a result, reported with status 1; an exception from verifyBundle is
// not caught here and goes to the caller.
int runVerify(const std::string& bundle, bool json) {
  const BundleReport report = verifyBundle(bundle);
  if (json)
    printJSON(bundle, report);
  else
    printText(bundle, report);
  return report.problemCount() == 0 ? 0 : 1;
}

}  // namespace ombel
