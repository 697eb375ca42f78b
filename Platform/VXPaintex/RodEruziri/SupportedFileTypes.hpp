#pragma once

#include <FTM/FileTypeManager.hpp>

// The image files the drawing library decodes, for a file chooser that offers only those.
//
// Thread rules: one thread at a time (the manager's own rule).

// The MIME text of the group VXPaintexFillWithSupportedFileTypes adds.
inline constexpr const char* kVXPaintexMimeGroup = "qn/vxpaintex";

// Adds to `manager` a group with the MIME text "qn/vxpaintex" holding every image file type NativeImage::Decode
// reads (PNG and JPEG), each with its extensions.
void VXPaintexFillWithSupportedFileTypes(FTM::FileTypeManager& manager);
