// Loads atlas data files with the engines' own parsers and prints, as JSON, what each found:
// the sheets, and every frame's region in its sheet (from the reader's texture coordinates where
// it has them), rotation, trim and pivot, and the points of the sheet that the sprite's top-left
// and top-right corners are drawn from; its 9-slice borders (and libGDX's padding and index) as
// distances from the untrimmed sprite's edges; and the animations the engine builds.
//
//   node read-atlas.mjs phaser-hash|phaser-array|phaser-multiatlas|pixi|spine|cocos2d|unity FILE...
//   node read-atlas.mjs godot PROJECT FOLDER SHEET.png...
//
// Per-sheet formats take one file per sheet, in sheet order; Godot's resources are the .tres
// files below FOLDER, their res:// paths taken from the project folder PROJECT.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, relative, resolve } from "node:path";

import { RegionAttachment, TextureAtlas } from "@esotericsoftware/spine-core";
import { cocos2dReading } from "./cocos2d-frames.mjs";
import { readAtlasTexture, readSpriteFrames } from "./godot-resource.mjs";
import { readTpsheet } from "./tpsheet.mjs";
// PixiJS's package entry needs a browser; its spritesheet parser and textures do not.
import { Spritesheet } from "./node_modules/pixi.js/lib/spritesheet/Spritesheet.mjs";
import { Texture } from "./node_modules/pixi.js/lib/rendering/renderers/shared/texture/Texture.mjs";
import { TextureSource } from "./node_modules/pixi.js/lib/rendering/renderers/shared/texture/sources/TextureSource.mjs";

const require = createRequire(import.meta.url);
const PhaserAnimation = require("phaser/src/animations/Animation.js");
const PhaserFrame = require("phaser/src/textures/Frame.js");
const PhaserParsers = {
  hash: require("phaser/src/textures/parsers/JSONHash.js"),
  array: require("phaser/src/textures/parsers/JSONArray.js"),
};

const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));

// The rectangle a reader samples, from texture coordinates over a sheet of w x h.
function sampled(u0, v0, u1, v1, w, h) {
  const x = Math.round(Math.min(u0, u1) * w);
  const y = Math.round(Math.min(v0, v1) * h);
  return { x, y, w: Math.round(Math.max(u0, u1) * w) - x, h: Math.round(Math.max(v0, v1) * h) - y };
}

const point = (u, v, w, h) => [Math.round(u * w), Math.round(v * h)];

// Insets measured inside a trimmed region, moved out to the untrimmed sprite's edges by the cuts.
const untrimmed = (inner, cut) => ({
  left: inner.left + cut.left,
  top: inner.top + cut.top,
  right: inner.right + cut.right,
  bottom: inner.bottom + cut.bottom,
});

// What Phaser's Texture gives its parsers: sources of a size, and frames made by the real Frame.
function phaserTexture(sizes) {
  return {
    source: sizes.map(({ w, h }) => ({ width: w, height: h, glTexture: null })),
    frames: {},
    customData: {},
    frameTotal: 0,
    has(name) {
      return Object.prototype.hasOwnProperty.call(this.frames, name);
    },
    add(name, sourceIndex, x, y, width, height) {
      if (this.has(name)) return null;
      const frame = new PhaserFrame(this, name, sourceIndex, x, y, width, height);
      this.frames[name] = frame;
      this.frameTotal++;
      return frame;
    },
  };
}

// Phaser's scale9 borders are the stretchable middle, inside the frame's (trimmed) region.
function phaserBorders(f, trimmed) {
  const s9 = f.data.scale9Borders;
  const x = trimmed ? f.x : 0;
  const y = trimmed ? f.y : 0;
  const inner = { left: s9.x, top: s9.y, right: f.cutWidth - s9.x - s9.w, bottom: f.cutHeight - s9.y - s9.h };
  return untrimmed(inner, { left: x, top: y, right: f.realWidth - x - f.cutWidth, bottom: f.realHeight - y - f.cutHeight });
}

// As a game hands Phaser's animation manager the frame names and the settings the file keeps.
function phaserAnimations(texture, names, settings) {
  const textureManager = {
    exists: (key) => key === "atlas",
    getFrame: (key, frame) => (key === "atlas" && texture.has(frame) ? texture.frames[frame] : null),
  };
  const animations = {};
  for (const [key, frames] of Object.entries(names ?? {})) {
    const config = { frames: frames.map((frame) => ({ key: "atlas", frame })), ...(settings ?? {})[key] };
    const animation = new PhaserAnimation({ textureManager }, key, config);
    animations[key] = {
      frames: animation.frames.map((f) => f.textureFrame),
      frameRate: animation.frameRate,
      repeat: animation.repeat,
    };
  }
  return animations;
}

function phaserFrames(texture) {
  return Object.values(texture.frames)
    .filter((f) => f.name !== "__BASE")
    .map((f) => {
      const source = texture.source[f.sourceIndex];
      const rect = sampled(f.u0, f.v0, f.u1, f.v1, source.width, source.height);
      const trimmed = f.data.trim === true;
      return {
        name: f.name,
        sheet: f.sourceIndex,
        ...rect,
        rotated: f.rotated,
        trimmed,
        offsetX: trimmed ? f.x : 0,
        offsetY: trimmed ? f.y : 0,
        sourceW: f.realWidth,
        sourceH: f.realHeight,
        pivot: f.customPivot ? { x: f.pivotX, y: f.pivotY } : null,
        borders: f.data.scale9 ? phaserBorders(f, trimmed) : null,
        padding: null,
        index: null,
        // Its quads take the top corners from (u0, v0) and (u1, v0); a turned frame is not
        // drawn turned back, so it has no such corners.
        corners: f.rotated
          ? null
          : { topLeft: point(f.u0, f.v0, source.width, source.height), topRight: point(f.u1, f.v0, source.width, source.height) },
      };
    });
}

function readPhaser(kind, files) {
  if (kind === "multiatlas") {
    // As Phaser's multi-atlas loader hands each texture entry to the array parser.
    const json = readJson(files[0]);
    const texture = phaserTexture(json.textures.map((t) => t.size));
    json.textures.forEach((entry, i) => PhaserParsers.array(texture, i, entry));
    // The multi-atlas loader keeps nothing beside the textures: a game reads the file itself.
    return {
      sheets: json.textures.map((t) => ({ image: t.image, w: t.size.w, h: t.size.h })),
      frames: phaserFrames(texture),
      animations: phaserAnimations(texture, json.animations, json.meta.animations),
    };
  }
  const jsons = files.map(readJson);
  const texture = phaserTexture(jsons.map((j) => j.meta.size));
  // The parser copies the file's other keys to the texture's customData, where a game finds them.
  const found = [];
  jsons.forEach((json, i) => {
    texture.customData = {};
    PhaserParsers[kind](texture, i, json);
    found.push({ names: texture.customData.animations, settings: texture.customData.meta.animations });
  });
  return {
    sheets: jsons.map((j) => ({ image: j.meta.image, w: j.meta.size.w, h: j.meta.size.h })),
    frames: phaserFrames(texture),
    animations: Object.assign({}, ...found.map((f) => phaserAnimations(texture, f.names, f.settings))),
  };
}

async function readPixi(files) {
  const sheets = [];
  const frames = [];
  const animations = {};
  for (const [sheet, file] of files.entries()) {
    const json = readJson(file);
    const source = new TextureSource({ width: json.meta.size.w, height: json.meta.size.h, resolution: 1 });
    const spritesheet = new Spritesheet(new Texture({ source }), json);
    await spritesheet.parse();
    sheets.push({ image: json.meta.image, w: source.width, h: source.height });
    for (const [name, texture] of Object.entries(spritesheet.textures)) {
      const trim = texture.trim;
      frames.push({
        name,
        sheet,
        x: texture.frame.x,
        y: texture.frame.y,
        w: texture.frame.width,
        h: texture.frame.height,
        rotated: texture.rotate !== 0,
        trimmed: trim !== null && trim !== undefined,
        offsetX: trim ? trim.x : 0,
        offsetY: trim ? trim.y : 0,
        sourceW: texture.orig.width,
        sourceH: texture.orig.height,
        pivot: texture.defaultAnchor ? { x: texture.defaultAnchor.x, y: texture.defaultAnchor.y } : null,
        borders: texture.defaultBorders ?? null,
        padding: null,
        index: null,
        corners: {
          topLeft: point(texture.uvs.x0, texture.uvs.y0, source.width, source.height),
          topRight: point(texture.uvs.x1, texture.uvs.y1, source.width, source.height),
        },
      });
    }
    for (const [name, textures] of Object.entries(spritesheet.animations)) {
      animations[name] = textures.map((texture) => (texture ? texture.label : null));
    }
  }
  return { sheets, frames, animations };
}

function readSpine(files) {
  const atlas = new TextureAtlas(readFileSync(files[0], "utf8"));
  const frames = atlas.regions.map((r) => {
    // A region attachment's vertices: bottom-left, upper-left, upper-right, bottom-right.
    const attachment = new RegionAttachment(r.name, r.name);
    attachment.region = r;
    attachment.width = r.originalWidth;
    attachment.height = r.originalHeight;
    attachment.updateRegion();
    const uvs = attachment.uvs;
    const trimmed = r.offsetX !== 0 || r.offsetY !== 0 || r.originalWidth !== r.width || r.originalHeight !== r.height;
    // Fields it does not know itself, split and pad among them, it keeps by name.
    const field = (name) => {
      const at = (r.names ?? []).indexOf(name);
      if (at < 0) return null;
      const [left, right, top, bottom] = r.values[at];
      const cut = {
        left: r.offsetX,
        top: r.originalHeight - r.offsetY - r.height,
        right: r.originalWidth - r.offsetX - r.width,
        bottom: r.offsetY,
      };
      return untrimmed({ left, top, right, bottom }, cut);
    };
    return {
      name: r.name,
      sheet: atlas.pages.indexOf(r.page),
      ...sampled(r.u, r.v, r.u2, r.v2, r.page.width, r.page.height),
      rotated: r.degrees === 90,
      trimmed,
      // Spine measures the offset from the bottom of the original image.
      offsetX: r.offsetX,
      offsetY: trimmed ? r.originalHeight - r.offsetY - r.height : 0,
      sourceW: r.originalWidth,
      sourceH: r.originalHeight,
      pivot: null,
      borders: field("split"),
      padding: field("pad"),
      index: r.index,
      corners: {
        topLeft: point(uvs[2], uvs[3], r.page.width, r.page.height),
        topRight: point(uvs[4], uvs[5], r.page.width, r.page.height),
      },
    };
  });
  const sheets = atlas.pages.map((p) => ({ image: p.name, w: p.width, h: p.height, pma: p.pma }));
  return { sheets, frames, animations: {} };
}

function readUnity(files) {
  const read = files.map((file, sheet) => readTpsheet(readFileSync(file, "utf8"), sheet));
  return { sheets: read.map((r) => r.sheet), frames: read.flatMap((r) => r.frames), animations: {} };
}

// A PNG's size, from its header.
function pngSize(file) {
  const bytes = readFileSync(file);
  if (bytes.toString("latin1", 12, 16) !== "IHDR") throw new Error(`${file} is not a PNG`);
  return { w: bytes.readUInt32BE(16), h: bytes.readUInt32BE(20) };
}

function readGodot([project, folder, ...pngs]) {
  const sheetPaths = pngs.map((png) => resolve(png));
  const frames = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        walk(path);
        continue;
      }
      if (!entry.name.endsWith(".tres")) throw new Error(`${path} is not a .tres resource`);
      const texture = readAtlasTexture(readFileSync(path, "utf8"));
      const sheet = sheetPaths.indexOf(resolve(project, texture.atlasPath.slice("res://".length)));
      if (sheet < 0) throw new Error(`${path}: ${texture.atlasPath} is none of the sheets`);
      const [x, y, w, h] = texture.region;
      const [mx, my, mw, mh] = texture.margin;
      const trimmed = mx !== 0 || my !== 0 || mw !== 0 || mh !== 0;
      frames.push({
        name: relative(folder, path).slice(0, -".tres".length),
        sheet,
        x,
        y,
        w,
        h,
        rotated: false,
        trimmed,
        offsetX: mx,
        offsetY: my,
        sourceW: w + mw,
        sourceH: h + mh,
        pivot: null,
        borders: null,
        padding: null,
        index: null,
        corners: { topLeft: [x, y], topRight: [x + w, y] },
      });
    }
  };
  walk(folder);
  // The SpriteFrames beside the folder, its frames named as the resources they take.
  const animations = {};
  if (existsSync(`${folder}.tres`)) {
    for (const a of readSpriteFrames(readFileSync(`${folder}.tres`, "utf8"))) {
      animations[a.name] = {
        frames: a.frames.map((path) => relative(folder, resolve(project, path.slice("res://".length))).slice(0, -".tres".length)),
        frameRate: a.speed,
        repeat: a.loop ? -1 : 0,
      };
    }
  }
  return { sheets: pngs.map((png, i) => ({ image: relative(resolve(png, ".."), sheetPaths[i]), ...pngSize(png) })), frames, animations };
}

const [reader, ...files] = process.argv.slice(2);
const readers = {
  "phaser-hash": () => readPhaser("hash", files),
  "phaser-array": () => readPhaser("array", files),
  "phaser-multiatlas": () => readPhaser("multiatlas", files),
  pixi: () => readPixi(files),
  spine: () => readSpine(files),
  cocos2d: () => cocos2dReading(files.map((file) => readFileSync(file, "utf8"))),
  unity: () => readUnity(files),
  godot: () => readGodot(files),
};
if (!readers[reader] || files.length === 0) {
  console.error("usage: node read-atlas.mjs " + Object.keys(readers).join("|") + " FILE...");
  process.exit(2);
}
process.stdout.write(JSON.stringify(await readers[reader]()) + "\n");
