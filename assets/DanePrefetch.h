// Decoding one compressed stored item ahead, on a thread of its own, while the program starts.
//
// It serves the time to the window's first frame: the background picture's inflating (about a
// millisecond and a quarter) otherwise lies on that path, and here it runs while the toolkit and
// the form are set up. TDaneItem::GetStream stays the reference and the only way in: it takes
// the content decoded here only for exactly the stored bytes that were decoded, and only where
// no event handler of the item could tell the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Streams.h"

// Starts decoding the item named ItemName of the store named StoreName in the binary form
// description Form (Size bytes that outlive the program's use of them). Whatever it cannot find
// or decode is left to GetStream, which says what is wrong.
void DecodeStoredItemAhead(const uint8_t* Form, size_t Size, std::string StoreName,
                           std::string ItemName);

// The content decoded ahead for stored bytes equal to Stored's, handed over once; nothing
// otherwise. Waits for the decoding to end.
std::optional<std::vector<uint8_t>> TakeDecodedAhead(const TMemoryStream& Stored);
