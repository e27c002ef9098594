#pragma once
// Thrown when content cannot be loaded; the message names the file and the field, e.g.
// "content/assets/sounds/coin_1.json: field 'layers[0].wave': expected one of sine, triangle, ...".
#include <stdexcept>

namespace engine {

class AudioContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
