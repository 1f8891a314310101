#include "project/project_sprites.h"

namespace vorlim {

SpriteElement spriteElementOf(const ProjectSprite& sprite) {
    SpriteElement element;
    element.tag = kSpriteTag;
    element.x = sprite.x;
    element.y = sprite.y;
    element.width = sprite.width;
    element.height = sprite.height;
    element.sourcePath = sprite.path;
    element.name = sprite.name;
    element.lockAspect = sprite.lockAspect ? 1 : 0;
    element.pivot = sprite.pivot;
    element.borders = sprite.borders;
    element.padding = sprite.padding;
    return element;
}

ElementList elementsOf(const Project& project) {
    ElementList elements;
    elements.reserve(project.sprites.size());
    for (const ProjectSprite& sprite : project.sprites) elements.push_back(spriteElementOf(sprite));
    return elements;
}

ProjectSprite projectSpriteOf(const SpriteElement& element) {
    ProjectSprite sprite;
    sprite.path = element.sourcePath;
    sprite.name = element.name;
    sprite.x = element.x;
    sprite.y = element.y;
    sprite.width = element.width;
    sprite.height = element.height;
    sprite.lockAspect = element.lockAspect != 0;
    sprite.pivot = element.pivot;
    sprite.borders = element.borders;
    sprite.padding = element.padding;
    return sprite;
}

AtlasSprite atlasSpriteOf(const ProjectSprite& sprite) {
    return {sprite.path,  sprite.name,    SpriteSize{sprite.width, sprite.height},
            sprite.pivot, sprite.borders, sprite.padding};
}

}  // namespace vorlim
