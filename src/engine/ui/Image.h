#pragma once
// A picture or a plain colour filling its rectangle. Sliced images keep the sprite's border
// unscaled (rounded buttons of any size); preserveAspect fits the sprite inside the rectangle.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced };

class Image : public Graphic {
public:
    static void Describe(Schema<Image>& s);

    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;

    void Populate(DrawList2D& list) override;
};

}  // namespace engine
