// The credits image and its display.
#include "files/credits_image.h"

#include "platform/screen.h"

namespace {
constexpr std::array<unsigned char, creditsImageSize> blankImage() {
  std::array<unsigned char, creditsImageSize> image{};
  for (int i = 0; i < creditsImageSize; i += 2) {
    image[static_cast<size_t>(i)] = ' ';
    image[static_cast<size_t>(i) + 1] = 0x07;
  }
  return image;
}
}  // namespace

const std::array<unsigned char, creditsImageSize> creditsImage = blankImage();

void showCreditsImage() {
  for (size_t i = 0; i < screenCells.size(); ++i) {
    screenCells[i] = Cell{creditsImage[2 * i], creditsImage[2 * i + 1]};
  }
}
