// Handing an object over to a container that owns its elements through raw
// pointers (the owning arrays and lists of the layers above): the one place
// that says when the container takes the object.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// insert(raw) puts the object's pointer into the container and may throw
// (the container cannot grow, a position is out of range). The container
// owns the object only once insert has returned: should insert throw, owned
// still holds the object and deletes it, and the container is as insert left
// it (unchanged for the platform's arrays and lists). Answers what insert
// answers.
template <class T, class INSERT>
auto HandOver(std::unique_ptr<T> owned, INSERT&& insert)
{
    if constexpr (std::is_void_v<std::invoke_result_t<INSERT&, T*>>) {
        insert(owned.get());
        owned.release();
    } else {
        auto result = insert(owned.get());
        owned.release();
        return result;
    }
}
