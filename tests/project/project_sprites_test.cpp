#include "project/project_sprites.h"

#include <gtest/gtest.h>

namespace vorlim {
namespace {

// Every field set away from its default, so that one left out of a conversion shows.
ProjectSprite fullSprite() {
    ProjectSprite sprite;
    sprite.path = "art/hero.png";
    sprite.name = "hero";
    sprite.x = 3.5F;
    sprite.y = 7;
    sprite.width = 40;
    sprite.height = 24.25F;
    sprite.lockAspect = true;
    sprite.pivot = AtlasPivot{0.25, 1};
    sprite.borders = AtlasInsets{1, 2, 3, 4};
    sprite.padding = AtlasInsets{5, 6, 7, 8};
    return sprite;
}

TEST(ProjectSprites, ADocumentSpriteKeepsEveryFieldOfTheProjectsAndIsNotSelected) {
    for (const bool lockAspect : {false, true}) {
        ProjectSprite sprite = fullSprite();
        sprite.lockAspect = lockAspect;
        const SpriteElement element = spriteElementOf(sprite);
        EXPECT_EQ(element.tag, kSpriteTag);
        EXPECT_EQ(element.selected, 0);
        EXPECT_EQ(element.lockAspect, lockAspect ? 1 : 0);
        EXPECT_EQ(projectSpriteOf(element), sprite);
    }
}

TEST(ProjectSprites, TheAtlasPipelinePacksASpriteAtItsSizeInTheProject) {
    const ProjectSprite sprite = fullSprite();
    const AtlasSprite packed = atlasSpriteOf(sprite);
    EXPECT_EQ(packed.path, sprite.path);
    EXPECT_EQ(packed.name, sprite.name);
    EXPECT_EQ(packed.size, (SpriteSize{40, 24.25F}));
    EXPECT_EQ(packed.pivot, sprite.pivot);
    EXPECT_EQ(packed.borders, sprite.borders);
    EXPECT_EQ(packed.padding, sprite.padding);
}

TEST(ProjectSprites, AProjectsElementsAreItsSpritesInOrder) {
    Project project;
    project.sprites = {fullSprite(), fullSprite()};
    project.sprites[1].name = "second";
    const ElementList elements = elementsOf(project);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[0].name, "hero");
    EXPECT_EQ(elements[1].name, "second");
}

}  // namespace
}  // namespace vorlim
