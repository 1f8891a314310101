// A strict reader of Godot 4's text resource files (.tres), after the engine's documented
// grammar: a [gd_resource] heading, then [ext_resource] and [sub_resource] sections, then
// [resource]; each section's "key = value" lines; values as Godot's variant parser takes them
// (strings with its escapes, numbers, true/false/null, constructors such as Rect2(...) and
// ExtResource("id"), arrays and dictionaries). Anything else is an error, not a guess.
function fail(message) {
  throw new Error(message);
}

const escapes = { b: "\b", t: "\t", n: "\n", f: "\f", r: "\r", '"': '"', "\\": "\\" };

function tokenize(text) {
  const tokens = [];
  let i = 0;
  let line = 1;
  while (i < text.length) {
    const c = text[i];
    if (c === "\n") {
      tokens.push({ kind: "newline", line });
      ++line;
      ++i;
    } else if (c === " " || c === "\t" || c === "\r") {
      ++i;
    } else if (c === ";") {
      while (i < text.length && text[i] !== "\n") ++i;
    } else if ("[](){},:=".includes(c)) {
      tokens.push({ kind: c, line });
      ++i;
    } else if (c === '"' || ((c === "&" || c === "^") && text[i + 1] === '"')) {
      if (c !== '"') ++i;
      let value = "";
      for (++i; ; ++i) {
        if (i >= text.length) fail(`line ${line}: unterminated string`);
        const d = text[i];
        if (d === '"') break;
        if (d === "\n") ++line;
        if (d !== "\\") {
          value += d;
          continue;
        }
        const e = text[++i];
        if (e === "u" || e === "U") {
          const digits = e === "u" ? 4 : 6;
          const hex = text.slice(i + 1, i + 1 + digits);
          if (!/^[0-9a-fA-F]+$/.test(hex) || hex.length !== digits) fail(`line ${line}: bad \\${e} escape`);
          value += String.fromCodePoint(parseInt(hex, 16));
          i += digits;
        } else if (e in escapes) {
          value += escapes[e];
        } else {
          fail(`line ${line}: unknown escape \\${e}`);
        }
      }
      ++i;
      tokens.push({ kind: "string", value, line });
    } else {
      const m = /^(-?(?:\d+\.?\d*(?:[eE][-+]?\d+)?|\.\d+)|[A-Za-z_][A-Za-z0-9_/]*)/.exec(text.slice(i, i + 256));
      if (!m) fail(`line ${line}: unexpected ${JSON.stringify(c)}`);
      const word = m[1];
      tokens.push(/^[-.\d]/.test(word) ? { kind: "number", value: Number(word), line } : { kind: "word", value: word, line });
      i += word.length;
    }
  }
  tokens.push({ kind: "end", line });
  return tokens;
}

class Parser {
  constructor(text) {
    this.tokens = tokenize(text);
    this.at = 0;
  }
  peek() {
    return this.tokens[this.at];
  }
  next() {
    return this.tokens[this.at++];
  }
  expect(kind) {
    const t = this.next();
    if (t.kind !== kind) fail(`line ${t.line}: expected ${kind}, found ${t.kind}`);
    return t;
  }
  skipNewlines() {
    while (this.peek().kind === "newline") ++this.at;
  }
  value() {
    const t = this.next();
    if (t.kind === "string" || t.kind === "number") return t.value;
    if (t.kind === "[") return this.list("]");
    if (t.kind === "{") {
      const dict = new Map();
      this.skipNewlines();
      while (this.peek().kind !== "}") {
        const key = this.value();
        this.expect(":");
        this.skipNewlines();
        dict.set(key, this.value());
        this.skipNewlines();
        if (this.peek().kind !== ",") break;
        this.next();
        this.skipNewlines();
      }
      this.expect("}");
      return dict;
    }
    if (t.kind !== "word") fail(`line ${t.line}: expected a value, found ${t.kind}`);
    if (t.value === "true") return true;
    if (t.value === "false") return false;
    if (t.value === "null") return null;
    if (t.value === "inf" || t.value === "nan") return t.value === "inf" ? Infinity : NaN;
    this.expect("(");
    return { type: t.value, args: this.list(")") };
  }
  list(closer) {
    const items = [];
    this.skipNewlines();
    while (this.peek().kind !== closer) {
      items.push(this.value());
      this.skipNewlines();
      if (this.peek().kind !== ",") break;
      this.next();
      this.skipNewlines();
    }
    this.expect(closer);
    return items;
  }
  // [tag key=value ...]
  heading() {
    this.expect("[");
    const tag = this.expect("word").value;
    const fields = {};
    while (this.peek().kind === "word") {
      const key = this.next().value;
      this.expect("=");
      if (key in fields) fail(`[${tag}]: ${key} given twice`);
      fields[key] = this.value();
    }
    this.expect("]");
    return { tag, fields, properties: {} };
  }
  sections() {
    const sections = [];
    this.skipNewlines();
    while (this.peek().kind !== "end") {
      const section = this.heading();
      this.expect("newline");
      this.skipNewlines();
      while (this.peek().kind === "word") {
        const t = this.next();
        this.expect("=");
        if (t.value in section.properties) fail(`line ${t.line}: ${t.value} given twice`);
        section.properties[t.value] = this.value();
        if (this.peek().kind !== "end") this.expect("newline");
        this.skipNewlines();
      }
      sections.push(section);
    }
    return sections;
  }
}

function rect2(value, what) {
  if (value?.type !== "Rect2" || value.args.length !== 4 || !value.args.every(Number.isFinite)) {
    fail(`${what} is not Rect2(x, y, w, h)`);
  }
  return value.args;
}

// The [gd_resource] of `type`: its external resources by id and its [resource] section.
function resourceOf(text, type) {
  const [header, ...rest] = new Parser(text).sections();
  if (header?.tag !== "gd_resource") fail("the file does not begin with [gd_resource]");
  if (header.fields.type !== type) fail(`a ${header.fields.type}, not a ${type}`);
  if (header.fields.format !== 3) fail(`format ${header.fields.format}, not 3 (Godot 4)`);
  const external = new Map();
  let resource = null;
  for (const section of rest) {
    if (resource) fail(`[${section.tag}] after [resource]`);
    if (section.tag === "ext_resource" || section.tag === "sub_resource") {
      const { id, type: kind } = section.fields;
      if (typeof id !== "string" || typeof kind !== "string") fail(`[${section.tag}] without a string id and type`);
      if (external.has(id)) fail(`resource id ${id} used twice`);
      if (section.tag === "ext_resource" && typeof section.fields.path !== "string") fail(`[ext_resource] ${id} without a path`);
      external.set(id, section);
    } else if (section.tag === "resource") {
      resource = section;
    } else {
      fail(`unknown section [${section.tag}]`);
    }
  }
  if (!resource) fail("no [resource] section");
  if ("load_steps" in header.fields && header.fields.load_steps !== external.size + 1) {
    fail(`load_steps=${header.fields.load_steps}, but the file loads ${external.size + 1}`);
  }
  return { external, resource };
}

// A SpriteFrames resource: each animation's frames as the res:// paths of their textures, its
// speed and whether it loops.
export function readSpriteFrames(text) {
  const { external, resource } = resourceOf(text, "SpriteFrames");
  for (const key of Object.keys(resource.properties)) {
    if (key !== "animations" && key !== "resource_name") fail(`SpriteFrames has no property ${key}`);
  }
  const list = resource.properties.animations;
  if (!Array.isArray(list)) fail("animations is not an array");
  return list.map((animation) => {
    if (!(animation instanceof Map)) fail("an animation is not a dictionary");
    for (const key of animation.keys()) {
      if (!["frames", "loop", "name", "speed"].includes(key)) fail(`an animation has no key ${key}`);
    }
    const frames = animation.get("frames");
    if (!Array.isArray(frames)) fail("frames is not an array");
    if (typeof animation.get("loop") !== "boolean") fail("loop is not a boolean");
    if (typeof animation.get("name") !== "string") fail("name is not a StringName");
    if (!Number.isFinite(animation.get("speed"))) fail("speed is not a number");
    return {
      name: animation.get("name"),
      speed: animation.get("speed"),
      loop: animation.get("loop"),
      frames: frames.map((frame) => {
        if (!(frame instanceof Map) || !Number.isFinite(frame.get("duration"))) fail("a frame without a duration");
        const texture = frame.get("texture");
        if (texture?.type !== "ExtResource" || !external.has(texture.args[0])) fail("a frame's texture names no ext_resource");
        return external.get(texture.args[0]).fields.path;
      }),
    };
  });
}

const atlasTextureProperties = new Set(["atlas", "region", "margin", "filter_clip", "resource_name", "resource_local_to_scene"]);

// An AtlasTexture resource: the res:// path of its atlas, its region and margin.
export function readAtlasTexture(text) {
  const sections = new Parser(text).sections();
  const [header, ...rest] = sections;
  if (header?.tag !== "gd_resource") fail("the file does not begin with [gd_resource]");
  if (header.fields.type !== "AtlasTexture") fail(`a ${header.fields.type}, not an AtlasTexture`);
  if (header.fields.format !== 3) fail(`format ${header.fields.format}, not 3 (Godot 4)`);
  const external = new Map();
  let resource = null;
  let loadSteps = 1;
  for (const section of rest) {
    if (resource) fail(`[${section.tag}] after [resource]`);
    if (section.tag === "ext_resource" || section.tag === "sub_resource") {
      const { id, type } = section.fields;
      if (typeof id !== "string" || typeof type !== "string") fail(`[${section.tag}] without a string id and type`);
      if (external.has(id)) fail(`resource id ${id} used twice`);
      if (section.tag === "ext_resource" && typeof section.fields.path !== "string") fail(`[ext_resource] ${id} without a path`);
      external.set(id, section);
      ++loadSteps;
    } else if (section.tag === "resource") {
      resource = section;
    } else {
      fail(`unknown section [${section.tag}]`);
    }
  }
  if (!resource) fail("no [resource] section");
  if ("load_steps" in header.fields && header.fields.load_steps !== loadSteps) {
    fail(`load_steps=${header.fields.load_steps}, but the file loads ${loadSteps}`);
  }
  for (const key of Object.keys(resource.properties)) {
    if (!atlasTextureProperties.has(key)) fail(`AtlasTexture has no property ${key}`);
  }
  const atlas = resource.properties.atlas;
  if (atlas?.type !== "ExtResource" || atlas.args.length !== 1) fail("atlas is not an ExtResource(id)");
  const texture = external.get(atlas.args[0]);
  if (!texture || texture.tag !== "ext_resource") fail(`atlas names no ext_resource ${atlas.args[0]}`);
  if (texture.fields.type !== "Texture2D") fail(`the atlas is a ${texture.fields.type}, not a Texture2D`);
  if (!texture.fields.path.startsWith("res://")) fail(`the atlas path ${texture.fields.path} is not a res:// path`);
  return {
    atlasPath: texture.fields.path,
    region: rect2(resource.properties.region, "region"),
    margin: "margin" in resource.properties ? rect2(resource.properties.margin, "margin") : [0, 0, 0, 0],
  };
}
