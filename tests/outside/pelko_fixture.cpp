#include "pelko_fixture.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_paths.h"
#include "files/transcript.h"

void PelkoTest::SetUp() {
  char cwd[PATH_MAX];
  previousDirectory = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  char pattern[] = "/tmp/pelko-test-XXXXXX";
  directory = mkdtemp(pattern);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  resetDriveTable();
  hideInTranscript("");
}

void PelkoTest::TearDown() {
  (void)!chdir(previousDirectory.c_str());
  // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

std::string PelkoTest::writeFile(const std::string& name, const std::string& bytes, int mode) const {
  const std::string path = directory + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), static_cast<mode_t>(mode));
  return path;
}

std::string PelkoTest::fileBytes(const std::string& name) const {
  std::ifstream in(directory + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
