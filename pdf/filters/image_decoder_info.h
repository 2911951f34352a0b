#pragma once
// What an image decoder tells the image code beyond its bytes.

namespace scryva {

// Handed out by the filters that decode whole images (DCTDecode), so that the image code can
// ask for a reduced-resolution decode and learn what the data says about its samples. Valid
// for as long as the filter chain that handed it out lives.
class ImageDecoderInfo {
 public:
  // Asks for rows reduced by `factor` (1, 2, 4 or 8 in each direction); must come before the
  // first block is taken. Returns the factor in effect.
  virtual int StartDecoding(int factor) = 0;
  // Whether the data fixes the bits per component, and how many.
  virtual bool HasBitsPerComponent() const = 0;
  virtual int BitsPerComponent() const = 0;
  // Whether the data carries its own soft mask.
  virtual bool HasSoftMaskInData() const = 0;

 protected:
  ~ImageDecoderInfo() = default;
};

}  // namespace scryva
