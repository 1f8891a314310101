#pragma once

#include <string>

#include "app/app_context.h"
#include "project/project_build.h"

namespace vorlim {

// The project of the document as it stands, with the editor's atlas settings and what the
// project file said beside the sprites.
Project projectOf(const Editor& editor, const ProjectState& state);

// Opens a .vorlim file: its sprites, canvas and settings replace the document, the undo history
// restarts from it. A damaged or refused file is reported and changes nothing (false).
bool openProject(AppContext& app, const std::string& path);

// Writes the document with the settings as a .vorlim file; reports a failure (false).
bool saveProject(AppContext& app, const std::string& path);

// A layout file keeps no settings, pivots, borders or animations: after a .layout is saved,
// says so when there are some.
void warnAboutSettingsNotInLayout(AppContext& app);

// File > Build Atlas: writes what `vorlim-pack build` writes for the project (saving it first,
// as Save Project As..., when it has no file yet), then shows the sheets, their sizes and how full
// they are.
void buildAtlas(AppContext& app);

// A sheet's size, its number of frames and how much of it the sprites fill.
std::string sheetFigure(const AtlasData& data, std::size_t sheet);

// What the result message says of a build.
std::string buildSummary(const AtlasOutcome& outcome);

}  // namespace vorlim
