#include "VerifyCommand.h"

#include <iostream>

#include "BundleVerifier.h"
#include "Counted.h"

namespace ombel {

int runVerify(const std::string& bundle) {
  const BundleReport report = verifyBundle(bundle);
  for (const std::string& problem : report.problems) std::cout << "problem: " << problem << '\n';
  if (!report.problems.empty()) {
    std::cout << bundle << ": " << counted(std::ssize(report.problems), "problem", "problems") << " found\n";
    return 1;
  }
  std::cout << bundle << ": a good bundle with " << counted(report.notes, "note", "notes") << " and "
            << counted(report.attachments, "attachment", "attachments") << '\n';
  return 0;
}

}  // namespace ombel
