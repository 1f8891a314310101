// The .tpsheet text that Unity's TexturePacker importer reads, checked line by line against the
// format's documentation: '#' comments, ":key=value" settings, then one sprite a line,
// name;x;y;w;h;pivotX;pivotY;left;right;top;bottom with y and the pivot counted from the
// bottom, and '%', '#', ':' and ';' escaped in the name.
function fail(message) {
  throw new Error(message);
}

const integer = /^-?\d+$/;
const decimal = /^-?\d+(\.\d+)?([eE][-+]?\d+)?$/;
const round6 = (v) => Math.round(v * 1e6) / 1e6;

function unescapeName(text) {
  return text.replace(/%(25|23|3A|3B)/g, (_, code) => String.fromCharCode(parseInt(code, 16)));
}

export function readTpsheet(text, sheet) {
  const settings = {};
  const sprites = [];
  for (const line of text.split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    if (line.startsWith(":")) {
      const eq = line.indexOf("=");
      if (eq < 0) fail(`setting without '=': ${line}`);
      settings[line.slice(1, eq)] = line.slice(eq + 1);
      continue;
    }
    const fields = line.split(";").map((f) => f.trim());
    if (fields.length !== 11) fail(`${fields.length} fields, not 11: ${line}`);
    const [name, ...numbers] = fields;
    if (name === "") fail(`no name: ${line}`);
    numbers.forEach((n, i) => {
      if (!(i === 4 || i === 5 ? decimal : integer).test(n)) fail(`field ${i + 2} is not a number: ${line}`);
    });
    const [x, y, w, h, px, py, l, r, t, b] = numbers.map(Number);
    sprites.push({ name: unescapeName(name), x, y, w, h, px, py, borders: [l, r, t, b] });
  }
  if (settings.format !== "40300") fail(`format ${settings.format}, not 40300`);
  const size = /^(\d+)x(\d+)$/.exec(settings.size ?? "") ?? fail("no size WxH");
  if (!settings.texture) fail("no texture");
  if (settings.pivotpoints !== "enabled") fail("pivot points are not enabled");
  const sheetW = Number(size[1]);
  const sheetH = Number(size[2]);
  return {
    sheet: { image: settings.texture, w: sheetW, h: sheetH },
    frames: sprites.map((s) => {
      // Unity's rectangle from the bottom, turned into the sheet's rows from the top.
      const top = sheetH - s.y - s.h;
      return {
        name: s.name,
        sheet,
        x: s.x,
        y: top,
        w: s.w,
        h: s.h,
        rotated: false,
        // A tpsheet holds no source size: trimming shows only in the pivot.
        trimmed: false,
        offsetX: 0,
        offsetY: 0,
        sourceW: s.w,
        sourceH: s.h,
        pivot: { x: round6(s.px), y: round6(1 - s.py) },
        borders: null,
        padding: null,
        index: null,
        corners: { topLeft: [s.x, top], topRight: [s.x + s.w, top] },
      };
    }),
  };
}
