// Loading pictures from files: UNIPIC first, then the exchangeable loader chain.
#pragma once

#include "formats/raster.hpp"
#include "platform/fileIo.hpp"

// A reader of the chain: takes a file open for reading, positioned at its start, and
// gives a new picture or none. A reader that does not know the file passes it, rewound,
// to the reader it replaced; one that knows it and fails gives none.
using RasterLoader = Raster *(*)(Platform::FileHandle file);

// The chain's first reader: initially LoadRasterBmp. Image-loader plug-ins get this
// pointer's address, put their reader in and keep the old value to call for files they
// do not know.
extern constinit RasterLoader GRasterLoader;

// The chain built in: BMP, which hands other files to PCX, which hands them to TGA.
Raster *LoadRasterBmp(Platform::FileHandle file);
Raster *LoadRasterPcx(Platform::FileHandle file);
Raster *LoadRasterTga(Platform::FileHandle file);

// Remembers the name (for the plug-ins), opens the file for shared reading and reads it
// with LoadRasterFromHandle. None when it cannot be opened or read.
[[nodiscard]] Raster *LoadRasterFile(const char *name);
// Reads 20 bytes: when all were read and they begin with "UNIPIC" and its zero the file
// is read as UNIPIC, otherwise it is rewound and handed to the loader chain.
[[nodiscard]] Raster *LoadRasterFromHandle(Platform::FileHandle file);
// The name LoadRasterFile was last given ("" before the first call).
const char *CurrentRasterFileName();
