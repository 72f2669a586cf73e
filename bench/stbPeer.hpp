// The benchmark's peer image decoder (stb_image from Debian's libstb-dev), outside the
// build: when its header is missing the peer side says so and is not measured.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the peer was compiled in.
bool StbAvailable();
// Decodes a file in memory into its own channels; the count of pixel bytes, 0 on failure.
size_t StbDecode(const uint8_t *data, size_t size);
