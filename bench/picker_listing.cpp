// The file picker and path resolution on a directory of many files, side by side with what the
// same machine does in the same run: the picker against `ls -U | wc -l` on the same directory,
// resolving one DOS path against one readdir pass of it, the picker's peak memory growth, and the
// picker on as many long names that share their stem and extension (every one an alias).
// Host names are lower case, so a DOS name is found without regard to case. Medians of 5.
//
// usage: picker_listing [FILES]   (default 100000, made in a fresh temporary directory)
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "memory.h"
#include "platform/dos/dos_paths.h"
#include "platform/terminal/key_codes.h"
#include "support/headless.h"
#include "toolkit/file_picker.h"

namespace {
double medianSeconds(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  char pattern[] = "/tmp/kestrin-bench-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const std::string many = directory + "/many";
  std::filesystem::create_directory(many);
  for (int i = 0; i < files; ++i) std::ofstream(many + "/f" + std::to_string(i) + ".txt");
  // As many long names sharing their stem and extension, as a phone's camera folder holds:
  // every one needs an alias, and they tie.
  const std::string same = directory + "/same";
  std::filesystem::create_directory(same);
  // And as many long names that do not (their first four characters differ): aliases too.
  const std::string apart = directory + "/apart";
  std::filesystem::create_directory(apart);
  for (int i = 0; i < files; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "/IMG_20260101_%07d.jpg", i);
    std::ofstream(same + name);
    std::snprintf(name, sizeof name, "/%07d_20260101_IMG.jpg", i * 7919 % files);
    std::ofstream(apart + name);
  }
  if (chdir(directory.c_str()) != 0) return 1;

  const std::string ls = "ls -U " + many + " | wc -l > /dev/null";
  const double lsSeconds = medianSeconds([&] { (void)!std::system(ls.c_str()); });
  const double readdirSeconds = medianSeconds([&] {
    DIR* dir = opendir(many.c_str());
    size_t n = 0;
    while (readdir(dir) != nullptr) ++n;
    closedir(dir);
  });

  resetPeak();
  const long before = residentKib();
  std::string chosen;
  const double pickerSeconds = medianSeconds([&] {
    startHeadlessConsole();
    resetDriveTable();
    headlessKeys({keyEnd, keyEnter});
    chosen = pickFile(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, 1, "C:\\MANY\\*.*", nullptr);
  });
  const long growth = peakKib() - before;
  // What the viewer's command line does with the chosen file: resolve its DOS path, which the
  // picker has just found (against a path it has not).
  std::string reopened;
  const double reopenSeconds = medianSeconds([&] { reopened = resolveExisting(chosen); });
  std::string chosenAlias;
  const auto pickIn = [&](const char* mask) {
    return medianSeconds([&] {
      startHeadlessConsole();
      resetDriveTable();
      headlessKeys({keyEnd, keyEnter});
      chosenAlias = pickFile(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, 1, mask, nullptr);
    });
  };
  const double apartSeconds = pickIn("C:\\APART\\*.*");
  const double tiedSeconds = pickIn("C:\\SAME\\*.*");
  std::string resolved;
  const double resolveSeconds = medianSeconds([&] { resolved = resolveExisting("C:\\MANY\\F4242.TXT"); });

  std::printf("directory of %d files (host names in lower case)\n", files);
  std::printf("picker: %.1f ms to list, sort, show and choose %s; ls -U | wc -l: %.1f ms; ratio %.2f (goal <= 2)\n",
              pickerSeconds * 1000, chosen.c_str(), lsSeconds * 1000, pickerSeconds / lsSeconds);
  std::printf("picker on %d long names sharing a stem and extension: %.1f ms (chose %s); on as many long names "
              "apart: %.1f ms; ratio %.2f (goal <= 2)\n",
              files, tiedSeconds * 1000, chosenAlias.c_str(), apartSeconds * 1000, tiedSeconds / apartSeconds);
  std::printf("resolving the file just picked, %s: %.3f ms\n", chosen.c_str(), reopenSeconds * 1000);
  std::printf("resolving C:\\MANY\\F4242.TXT: %.2f ms; one readdir pass: %.2f ms; ratio %.2f (goal <= 1.2)\n",
              resolveSeconds * 1000, readdirSeconds * 1000, resolveSeconds / readdirSeconds);
  std::printf("picker peak memory growth: %ld KiB above the resting size (VmHWM; goal < 8192)\n", growth);
  std::filesystem::remove_all(directory);
  return chosen.empty() || resolved.empty() || reopened.empty() ? 1 : 0;
}
