// Cocos2d-x's sprite frame cache (SpriteFrameCache::addSpriteFramesWithDictionary) for a
// property list of format 3 (or 2, as free-tex-packer writes it), as the engine reads it: the frame's rectangle is textureRect's
// origin with spriteSize, the offset runs from the source's centre with y up, every alias names
// its frame, and a name already known keeps its first frame.
import { parse as parsePlist } from "plist";

const number = String.raw`\s*([-+]?\d+(?:\.\d+)?)\s*`;
const pointPattern = new RegExp(String.raw`^\{${number},${number}\}$`);
const rectPattern = new RegExp(String.raw`^\{\s*\{${number},${number}\}\s*,\s*\{${number},${number}\}\s*\}$`);

function fail(message) {
  throw new Error(message);
}

// SizeFromString and PointFromString: "{a,b}".
function pair(text, what) {
  const m = typeof text === "string" && pointPattern.exec(text);
  if (!m) fail(`${what} is not {a,b}: ${JSON.stringify(text)}`);
  return [Number(m[1]), Number(m[2])];
}

// RectFromString: "{{x,y},{w,h}}".
function rect(text, what) {
  const m = typeof text === "string" && rectPattern.exec(text);
  if (!m) fail(`${what} is not {{x,y},{w,h}}: ${JSON.stringify(text)}`);
  return m.slice(1, 5).map(Number);
}

const frameKeys = ["aliases", "spriteOffset", "spriteSize", "spriteSourceSize", "textureRect", "textureRotated"];

const format2Keys = ["frame", "offset", "rotated", "sourceColorRect", "sourceSize"];

// Format 2's frame under format 3's names: "frame" is the region's corner with the sprite's
// upright size, as the engine reads both; there are no aliases.
function asFormat3(name, f) {
  for (const key of format2Keys) if (!(key in f)) fail(`${name}: no ${key}`);
  const [x, y, w, h] = rect(f.frame, `${name} frame`);
  return {
    aliases: [],
    spriteOffset: f.offset,
    spriteSize: `{${w},${h}}`,
    spriteSourceSize: f.sourceSize,
    textureRect: `{{${x},${y}},{${w},${h}}}`,
    textureRotated: f.rotated,
  };
}

export function readCocos2d(texts) {
  const frames = new Map();
  const aliasOf = new Map();
  const sheets = [];
  texts.forEach((text, sheet) => {
    const dict = parsePlist(text);
    const meta = dict.metadata ?? fail("no metadata");
    if (meta.format !== 3 && meta.format !== 2) fail(`format ${meta.format}, not 2 or 3`);
    if (typeof meta.textureFileName !== "string") fail("no textureFileName");
    const [w, h] = pair(meta.size, "metadata size");
    sheets.push({ image: meta.textureFileName, w, h, pma: meta.premultiplyAlpha === true });
    for (const [name, given] of Object.entries(dict.frames ?? fail("no frames"))) {
      const f = meta.format === 3 ? given : asFormat3(name, given);
      for (const key of frameKeys) if (!(key in f)) fail(`${name}: no ${key}`);
      if (typeof f.textureRotated !== "boolean") fail(`${name}: textureRotated is not a boolean`);
      if (!Array.isArray(f.aliases)) fail(`${name}: aliases is not an array`);
      if (frames.has(name)) continue;
      const [x, y] = rect(f.textureRect, `${name} textureRect`);
      const [width, height] = pair(f.spriteSize, `${name} spriteSize`);
      const [offsetX, offsetY] = pair(f.spriteOffset, `${name} spriteOffset`);
      const [sourceW, sourceH] = pair(f.spriteSourceSize, `${name} spriteSourceSize`);
      frames.set(name, { sheet, x, y, width, height, rotated: f.textureRotated, offsetX, offsetY, sourceW, sourceH });
      for (const alias of f.aliases) {
        if (typeof alias !== "string") fail(`${name}: an alias is not a string`);
        aliasOf.set(alias, name);
      }
    }
  });
  for (const [alias, name] of aliasOf) if (!frames.has(alias)) frames.set(alias, frames.get(name));
  return { sheets, frames };
}

// What a Sprite made from each frame draws: Sprite::setTextureRect places the region at
// offset + (source - size) / 2 from the bottom-left of its content, and setTextureCoords takes
// a turned frame's top edge from the region's right edge, read downwards.
export function cocos2dReading(texts) {
  const { sheets, frames } = readCocos2d(texts);
  const out = [];
  for (const [name, f] of frames) {
    const left = f.offsetX + (f.sourceW - f.width) / 2;
    const bottom = f.offsetY + (f.sourceH - f.height) / 2;
    const top = f.sourceH - bottom - f.height;
    const regionW = f.rotated ? f.height : f.width;
    const regionH = f.rotated ? f.width : f.height;
    const trimmed = left !== 0 || top !== 0 || f.sourceW !== f.width || f.sourceH !== f.height;
    out.push({
      name,
      sheet: f.sheet,
      x: f.x,
      y: f.y,
      w: regionW,
      h: regionH,
      rotated: f.rotated,
      trimmed,
      offsetX: left,
      offsetY: top,
      sourceW: f.sourceW,
      sourceH: f.sourceH,
      pivot: null,
      borders: null,
      padding: null,
      index: null,
      corners: f.rotated
        ? { topLeft: [f.x + regionW, f.y], topRight: [f.x + regionW, f.y + regionH] }
        : { topLeft: [f.x, f.y], topRight: [f.x + regionW, f.y] },
    });
  }
  return { sheets, frames: out, animations: {} };
}
