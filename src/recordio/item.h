// The items of a statement's list: non-owning views of the variables that a read fills or a
// write shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/text.h"

namespace recordio {

enum class ItemClass : std::uint8_t { integer, real, character };

struct Item {
    ItemClass cls;
    void* address;        // int32_t, float or char elements
    std::int32_t count;   // number of elements (1 for a single variable)
    std::int32_t length;  // characters per element of a character item

    std::int32_t& integer(int i = 0) const { return static_cast<std::int32_t*>(address)[i]; }
    float& real(int i = 0) const { return static_cast<float*>(address)[i]; }
    char* chars(int i = 0) const { return static_cast<char*>(address) + i * length; }
};

// Item builders. Writes only read through an item, so a constant variable may be shown.
inline Item item(const std::int32_t& v) {
    return {ItemClass::integer, const_cast<std::int32_t*>(&v), 1, 0};
}
inline Item item(const float& v) { return {ItemClass::real, const_cast<float*>(&v), 1, 0}; }
inline Item item(std::string_view s) {
    return {ItemClass::character, const_cast<char*>(s.data()), 1,
            static_cast<std::int32_t>(s.size())};
}
template <std::size_t N>
Item item(const Text<N>& t) {
    return {ItemClass::character, const_cast<char*>(t.data()), 1, static_cast<std::int32_t>(N)};
}

}  // namespace recordio
