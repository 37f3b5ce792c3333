/*
 * Holds deletedFolderNames to exactly one name, the English one, where no translation can be
 * added.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeletedFolderNames.h"

namespace ombel {
namespace {

TEST(DeletedFolderNamesLinuxTest, WithoutNotesLocalisationTableOnlyTheEnglishNameIsKnown) {
  EXPECT_THAT(deletedFolderNames(), ::testing::ElementsAre("Recently Deleted"));
}

}  // namespace
}  // namespace ombel
