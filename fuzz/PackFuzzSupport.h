// What the entry points of a language pack's XRC files (accelerators,
// menus, dialogs) share: the wxWidgets set-up of the programs' resource
// loader, and the numbers of the objects an input names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brontalfuzz {

// The name under which each input is loaded as one XRC file of the pack.
constexpr char kPackInputName[] = "/fuzz/lang/input.xrc";
// The most objects of one kind an input gets built.
constexpr size_t kMaxPackObjects = 32;

// Starts wxWidgets without windows (accelerators) or with them (menus and
// dialogs: a display is needed, `make fuzz` gives them a virtual one), and
// sets up the resource handlers as the programs do (CPackResources::Load).
// Messages of wxWidgets and its checks go nowhere. The first call does it.
void SetUpPack(bool windows);

// The distinct numbers n of the names "<prefix>n" in the input, at most
// kMaxPackObjects, followed by those of `always` not among them.
std::vector<unsigned> PackObjectNumbers(const uint8_t* data, size_t size, const char* prefix,
                                        const std::vector<unsigned>& always);

} // namespace brontalfuzz
