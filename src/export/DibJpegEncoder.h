#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writing a packed device-independent bitmap (BITMAPINFOHEADER, colour table,
// bottom-up pixel rows of 1, 4, 8, 16, 24 or 32 bits) as a baseline JPEG file.
// Every routine takes the bitmap block together with its size in bytes and
// never reads outside it.

// Writes the bitmap to `path` (UTF-8 bytes) at the given quality (0 to 100).
// Returns 1 when the file was written completely, 0 otherwise; on failure
// *errorText holds the reason. Without an error text it does nothing at all.
// The new file replaces the old one whole where the folder takes a new file;
// otherwise a writable target is written in place. A symbolic link is
// written through and stays a link.
int SaveDibAsJpeg(const unsigned char* dib, std::size_t dibSize, int quality, std::string path,
                  std::string* errorText);

// Fills `rows` (biHeight rows of rowBytes >= 3 x biWidth bytes, top row first)
// with the bitmap's pixels as red, green, blue bytes. False, with the reason
// in *errorText, when the bitmap cannot be read.
bool ConvertDibRows(const unsigned char* dib, std::size_t dibSize, int rowBytes,
                    unsigned char** rows, std::string* errorText);

// A 5-5-5 pixel (bit 15 ignored) as 0x00RRGGBB.
std::uint32_t Expand555Pixel(std::uint16_t pixel);
