#pragma once

#include "atlas/pack_atlas.h"
#include "document/document.h"
#include "project/project.h"

namespace vorlim {

// A project's sprites as the document holds them, unselected, and back.
SpriteElement spriteElementOf(const ProjectSprite& sprite);
ElementList elementsOf(const Project& project);
ProjectSprite projectSpriteOf(const SpriteElement& element);

// A project's sprite as the atlas pipeline packs it: at its size in the project.
AtlasSprite atlasSpriteOf(const ProjectSprite& sprite);

}  // namespace vorlim
