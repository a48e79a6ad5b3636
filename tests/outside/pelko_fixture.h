// A fixture for Pelko's own code: a fresh temporary directory as C:, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

struct PelkoTest : testing::Test {
  std::string directory;
  std::string previousDirectory;
  void SetUp() override;
  void TearDown() override;
  // Writes the bytes to a file of the test directory; its host path.
  std::string writeFile(const std::string& name, const std::string& bytes, int mode = 0600) const;
  std::string fileBytes(const std::string& name) const;
};
