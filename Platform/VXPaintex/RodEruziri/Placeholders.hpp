#pragma once

#include <RodEruziri/NativeImage.hpp>
#include <VX/Resources.hpp>

// The library's icons and pictures carry only an id and a size, so the drawing library draws a stand-in for
// each: a tile of the stated size in a colour and pattern that follow from the kind and the id, so that two
// resources look different and the same resource always looks the same.
//
// Thread rules: any thread (pure functions).

namespace RodEruziri {

// The stand-in of icon or picture `id` of `type` (VX::ResourceType::Icon or Picture) at `width` x `height`.
NativeImage MakePlaceholder(VX::ResourceType type, VX::ResourceId id, int width, int height);

}  // namespace RodEruziri
