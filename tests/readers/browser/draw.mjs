// In the page: loads one engine, has it draw every frame of an atlas and compares the drawing
// with the source images. Pixels are read back through a 2D canvas, as straight RGBA; PNG files
// decoded by the browser alone are read back exactly through WebGL.
const gap = 8;
// The first pixel that differed, for the failure message.
let firstDifference = null;

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`could not load ${src}`));
    document.head.append(script);
  });
}

function pixelsOf(source, width, height) {
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(source, 0, 0);
  return context.getImageData(0, 0, width, height);
}

async function decodePng(blob) {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  return pixelsOf(bitmap, bitmap.width, bitmap.height);
}

const decodeUrl = async (url) => decodePng(await (await fetch(url)).blob());

// Where each frame is drawn at each scale: in rows, apart by `gap`, so that no drawing (and no
// pixel that bleeds from one) reaches another.
function layOut(frames, sources, scales, pivot) {
  const width = 1024;
  const placements = [];
  let y = gap;
  for (const scale of scales) {
    let x = gap;
    let rowHeight = 0;
    frames.forEach((frame, i) => {
      const w = Math.ceil(sources[i].width * scale);
      const h = Math.ceil(sources[i].height * scale);
      if (x + w + gap > width) {
        x = gap;
        y += rowHeight + gap;
        rowHeight = 0;
      }
      // Where the atlas's pivot, if it has one, lies in the drawn frame.
      const pivotX = pivot ? pivot[0] * w : 0;
      const pivotY = pivot ? pivot[1] * h : 0;
      placements.push({ frame: i, name: frame.name, scale, x, y, w, h, pivotX, pivotY });
      x += w + gap;
      rowHeight = Math.max(rowHeight, h);
    });
    y += rowHeight + gap;
  }
  return { placements, width, height: y };
}

// The entry of a data file's "compressedTextures" for the format named `name`.
async function namedPage(file, name) {
  const data = await (await fetch(`/atlas/${file}`)).json();
  const page = data.meta?.compressedTextures?.find((entry) => entry.name === name);
  if (!page) throw new Error(`${file} names no ${name} page`);
  return page;
}

// What a Phaser game loads: the multi-atlas under "atlas", or with a compressed page, each
// sheet's data file with the page it names, as Phaser's compressed texture entry, one key each.
async function phaserLoads(run) {
  if (!run.page) return [{ key: "atlas", multiatlas: run.atlas[0] }];
  return Promise.all(
    run.atlas.map(async (file, i) => {
      const { format, type, textureURL } = await namedPage(file, run.page);
      return { key: `atlas${i}`, texture: { [format]: { type, textureURL, atlasURL: file } } };
    }),
  );
}

// A Phaser game with the atlas loaded; `create` adds to the scene and calls `done` with what
// the game resolves to, once the scene is set up, and is given the loaded textures' keys.
async function phaserGame(run, width, height, create) {
  await loadScript(`/engine/${run.engine}.js`);
  const loads = await phaserLoads(run);
  const nearest = run.filter === "nearest";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Phaser did not draw")), 20000);
    // eslint-disable-next-line no-undef
    const P = Phaser;
    const g = new P.Game({
      type: run.renderer === "webgl" ? P.WEBGL : P.CANVAS,
      width,
      height,
      transparent: true,
      banner: false,
      audio: { noAudio: true },
      render: {
        // Nearest filtering without pixelArt: that also rounds positions, and Phaser's Canvas
        // renderer then draws every frame half a pixel larger.
        pixelArt: false,
        roundPixels: false,
        antialias: !nearest,
        antialiasGL: false,
        preserveDrawingBuffer: true,
        mipmapFilter: run.mipmaps ? "LINEAR_MIPMAP_LINEAR" : "",
      },
      scene: {
        preload() {
          this.load.setPath("/atlas/");
          for (const load of loads) {
            if (load.multiatlas) this.load.multiatlas(load.key, load.multiatlas);
            else this.load.texture(load.key, load.texture);
          }
        },
        create() {
          const done = (value) => {
            clearTimeout(timer);
            resolve(value);
          };
          create(this, g, done, loads.map((load) => load.key));
        },
      },
    });
  });
}

// Calls `then` once the game has drawn twice more, whatever changed before.
function afterTwoRenders(game, then) {
  let frames = 0;
  const count = () => {
    if (++frames !== 2) return;
    game.events.off("postrender", count);
    then();
  };
  game.events.on("postrender", count);
}

const phaserRenderer = (game) => (game.renderer.type === 2 ? "webgl" : game.renderer.type === 1 ? "canvas" : "other");

async function phaserDraw(run, placements, width, height) {
  const drawn = [];
  const game = await phaserGame(run, width, height, (scene, g, done, keys) => {
    for (const p of placements) {
      const key = keys.find((k) => scene.textures.get(k).has(p.name));
      if (!key) continue;
      // With the atlas's pivot the engine's own origin stays; the frame must still land
      // with its top-left corner at the cell's.
      const image = scene.add.image(p.x + p.pivotX, p.y + p.pivotY, key, p.name);
      if (!run.pivot) image.setOrigin(0, 0);
      image.setScale(p.scale);
      drawn.push(p);
    }
    afterTwoRenders(g, () => done(g));
  });
  const renderer = phaserRenderer(game);
  const pixels = pixelsOf(game.canvas, width, height);
  game.destroy(true);
  return { renderer, pixels, drawn };
}

// A PixiJS application with every sheet of the atlas loaded: the textures and animations of
// all of them by name, the first sheet's where a name repeats.
async function pixiApp(run, width, height) {
  await loadScript("/engine/pixi.js");
  // eslint-disable-next-line no-undef
  const P = PIXI;
  P.TextureSource.defaultOptions.scaleMode = run.filter;
  if (run.mipmaps) {
    P.TextureSource.defaultOptions.autoGenerateMipmaps = true;
    P.TextureSource.defaultOptions.mipmapFilter = "linear";
  }
  const app = new P.Application();
  await app.init({ width, height, backgroundAlpha: 0, preference: run.renderer, preserveDrawingBuffer: true, antialias: false, autoStart: false, resolution: 1 });
  if (run.page) {
    P.extensions.add(P.loadKTX, P.loadKTX2, P.loadDDS, P.detectCompressed, P.resolveCompressedTextureUrl);
    P.setKTXTranscoderPath({ jsUrl: `${location.origin}/engine/libktx.js`, wasmUrl: `${location.origin}/engine/libktx.wasm` });
  }
  const textures = {};
  const animations = {};
  for (const file of run.atlas) {
    const src = `/atlas/${file}`;
    // A compressed page in place of the sheet's PNG; each sheet loaded on its own, as the
    // related packs that the first one would load come with their PNGs.
    const asset = run.page ? { src, data: { imageFilename: (await namedPage(file, run.page)).textureURL, ignoreMultiPack: true } } : src;
    const sheet = await P.Assets.load(asset);
    for (const [name, texture] of Object.entries(sheet.textures)) textures[name] ??= texture;
    for (const [name, frames] of Object.entries(sheet.animations)) animations[name] ??= frames;
  }
  return { P, app, textures, animations };
}

async function pixiDraw(run, placements, width, height) {
  const { P, app, textures } = await pixiApp(run, width, height);
  const drawn = [];
  for (const p of placements) {
    if (!textures[p.name]) continue;
    const sprite = new P.Sprite(textures[p.name]);
    if (!run.pivot) sprite.anchor.set(0, 0);
    sprite.position.set(p.x + p.pivotX, p.y + p.pivotY);
    sprite.scale.set(p.scale);
    app.stage.addChild(sprite);
    drawn.push(p);
  }
  app.renderer.render(app.stage);
  const renderer = app.renderer.name;
  const pixels = pixelsOf(app.canvas, width, height);
  app.destroy(true);
  return { renderer, pixels, drawn };
}

// Where pixel `t` of a side `drawn` long shows, in a source side `size` long whose first `before`
// and last `after` pixels keep their size, with nearest filtering: the middle is stretched, each
// pixel sampled at its centre. (A whole stretch factor puts no centre on a texel's edge.)
function slicedAxis(t, drawn, size, before, after) {
  if (t < before) return t;
  if (t >= drawn - after) return size - (drawn - t);
  return before + Math.floor(((t - before + 0.5) * (size - before - after)) / (drawn - before - after));
}

// The 9-slice stretch of `source` to width x height, computed here: corners as they are, edges
// stretched along them, the middle both ways.
function slicedImage(source, borders, width, height) {
  const out = new ImageData(width, height);
  for (let y = 0; y < height; ++y) {
    const sy = slicedAxis(y, height, source.height, borders.top, borders.bottom);
    for (let x = 0; x < width; ++x) {
      const sx = slicedAxis(x, width, source.width, borders.left, borders.right);
      const from = (sy * source.width + sx) * 4;
      out.data.set(source.data.subarray(from, from + 4), (y * width + x) * 4);
    }
  }
  return out;
}

// Exact: every pixel of the source where it belongs, and nothing in the ring around it (the
// preview page's captions touch their sprites, so it looks at none there).
function differingPixels(pixels, p, source, ring = 1) {
  let wrong = 0;
  const note = (x, y, at) => {
    if (wrong === 0) firstDifference = { x, y, drawn: Array.from(pixels.data.slice(at, at + 4)), source: x >= 0 && y >= 0 && x < source.width && y < source.height ? Array.from(source.data.slice((y * source.width + x) * 4, (y * source.width + x) * 4 + 4)) : null };
  };
  for (let y = -ring; y < source.height + ring; ++y) {
    for (let x = -ring; x < source.width + ring; ++x) {
      const at = ((p.y + y) * pixels.width + (p.x + x)) * 4;
      const inside = x >= 0 && y >= 0 && x < source.width && y < source.height;
      const from = (y * source.width + x) * 4;
      const alpha = inside ? source.data[from + 3] : 0;
      if (pixels.data[at + 3] !== alpha) {
        note(x, y, at);
        ++wrong;
      } else if (alpha !== 0) {
        for (let c = 0; c < 3; ++c) if (pixels.data[at + c] !== source.data[from + c]) {
          note(x, y, at);
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

// Bleeding: a drawn pixel whose colour is not the sprite's own one colour took it from outside
// the sprite. Colours of faint pixels are rounded coarsely, so the bound widens as alpha falls.
function bleedingPixels(pixels, p, colour) {
  let bleeding = 0;
  for (let y = p.y - 2; y < p.y + p.h + 2; ++y) {
    for (let x = p.x - 2; x < p.x + p.w + 2; ++x) {
      const at = (y * pixels.width + x) * 4;
      const alpha = pixels.data[at + 3];
      if (alpha < 8) continue;
      const bound = 2 + 510 / alpha;
      for (let c = 0; c < 3; ++c) if (Math.abs(pixels.data[at + c] - colour[c]) > bound) {
        ++bleeding;
        break;
      }
    }
  }
  return bleeding;
}

// Compressed: every pixel of the source within `bound` of it in each channel (colour where the
// source is opaque), and nothing in the ring around it. The worst difference seen is kept.
function boundedDifference(pixels, p, source, bound) {
  let wrong = 0;
  let worst = 0;
  for (let y = -1; y <= source.height; ++y) {
    for (let x = -1; x <= source.width; ++x) {
      const at = ((p.y + y) * pixels.width + (p.x + x)) * 4;
      const inside = x >= 0 && y >= 0 && x < source.width && y < source.height;
      const from = (y * source.width + x) * 4;
      const alpha = inside ? source.data[from + 3] : 0;
      let difference = Math.abs(pixels.data[at + 3] - alpha);
      if (alpha === 255) for (let c = 0; c < 3; ++c) difference = Math.max(difference, Math.abs(pixels.data[at + c] - source.data[from + c]));
      worst = Math.max(worst, difference);
      if (difference <= bound) continue;
      if (wrong++ === 0) firstDifference = { x, y, drawn: Array.from(pixels.data.slice(at, at + 4)), source: inside ? Array.from(source.data.slice(from, from + 4)) : null };
    }
  }
  return { wrong, worst };
}

// The internal formats of the compressed textures the engine uploaded, seen in its WebGL calls.
const compressedUploads = new Set();
// Whether the engine made mipmaps and asked to sample them: seen in its WebGL calls.
const mipmapCalls = { generated: 0, filtered: 0 };
for (const Context of [WebGLRenderingContext, WebGL2RenderingContext]) {
  const { compressedTexImage2D, generateMipmap, texParameteri } = Context.prototype;
  Context.prototype.compressedTexImage2D = function (target, level, format, ...rest) {
    compressedUploads.add(format);
    return compressedTexImage2D.call(this, target, level, format, ...rest);
  };
  Context.prototype.generateMipmap = function (...args) {
    ++mipmapCalls.generated;
    return generateMipmap.apply(this, args);
  };
  Context.prototype.texParameteri = function (target, name, value) {
    const mipmapFilters = [0x2700, 0x2701, 0x2702, 0x2703];
    if (name === 0x2801 && mipmapFilters.includes(value)) ++mipmapCalls.filtered;
    return texParameteri.call(this, target, name, value);
  };
}

window.drawAtlas = async (run) => {
  const sources = await Promise.all(run.frames.map((f) => decodeUrl(`/atlas/${f.source}`)));
  const { placements, width, height } = layOut(run.frames, sources, run.scales, run.pivot);
  const draw = run.engine === "pixi" ? pixiDraw : phaserDraw;
  const { renderer, pixels, drawn } = await draw(run, placements, width, height);
  const mipmapped = mipmapCalls.generated > 0 && mipmapCalls.filtered > 0;
  const result = { label: run.label, renderer, mipmapped, frames: run.frames.length, drawn: drawn.length };
  if (run.check === "exact") {
    const differed = [];
    for (const p of drawn) {
      const wrong = differingPixels(pixels, p, sources[p.frame]);
      if (wrong > 0) differed.push({ name: p.name, pixels: wrong, first: firstDifference });
    }
    return { ...result, compared: drawn.length, differed };
  }
  if (run.check === "compressed") {
    const differed = [];
    let worst = 0;
    for (const p of drawn) {
      const found = boundedDifference(pixels, p, sources[p.frame], run.bound);
      worst = Math.max(worst, found.worst);
      if (found.wrong > 0) differed.push({ name: p.name, pixels: found.wrong, worst: found.worst, first: firstDifference });
    }
    return { ...result, compared: drawn.length, differed, worst, uploads: [...compressedUploads] };
  }
  result.bleeding = run.scales.map((scale) => {
    const at = drawn.filter((p) => p.scale === scale);
    const counts = at.map((p) => bleedingPixels(pixels, p, run.frames[p.frame].colour));
    return { scale, frames: at.length, framesBleeding: counts.filter((n) => n > 0).length, pixels: counts.reduce((a, b) => a + b, 0) };
  });
  return result;
};

// The page's boxes of each sprite's element, margins included, in page pixels.
window.cssBoxes = (frames) =>
  frames.map((frame) => {
    const element = document.getElementsByClassName(frame.name)[0];
    if (!element) return null;
    const rect = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    const left = rect.left - parseFloat(style.marginLeft) + window.scrollX;
    const top = rect.top - parseFloat(style.marginTop) + window.scrollY;
    return {
      x: left,
      y: top,
      w: rect.width + parseFloat(style.marginLeft) + parseFloat(style.marginRight),
      h: rect.height + parseFloat(style.marginTop) + parseFloat(style.marginBottom),
    };
  });

// The screenshot is in device pixels: at a device scale factor of 2 each element must show the
// 2x source, from the sheet that image-set chose.
window.compareCss = async (run, boxes, png) => {
  const scale = run.deviceScaleFactor ?? 1;
  const shot = await decodePng(await (await fetch(`data:image/png;base64,${png}`)).blob());
  const sources = await Promise.all(run.frames.map((f) => decodeUrl(`/atlas/${f.source}`)));
  const differed = [];
  let drawn = 0;
  run.frames.forEach((frame, i) => {
    const box = boxes[i];
    if (!box) return;
    ++drawn;
    const source = sources[i];
    const [x, y] = [box.x * scale, box.y * scale];
    const placed = Number.isInteger(x) && Number.isInteger(y) && box.w * scale === source.width && box.h * scale === source.height;
    const wrong = placed ? differingPixels(shot, { x, y }, source, 0) : -1;
    if (wrong !== 0) differed.push({ name: frame.name, pixels: wrong, box, first: firstDifference });
  });
  return { label: run.label, renderer: "css", scale, frames: run.frames.length, drawn, compared: drawn, differed };
};

// Each 9-slice sprite drawn stretched by the engine's own 9-slice object, reading the borders
// from the atlas (PixiJS: the texture's defaultBorders; Phaser: the frame's scale9Borders), and
// compared with the stretch computed here.
window.drawSlices = async (run) => {
  const sources = await Promise.all(run.slices.map((s) => decodeUrl(`/atlas/${s.source}`)));
  const expected = run.slices.map((s, i) => slicedImage(sources[i], s.borders, s.width, s.height));
  const places = [];
  let x = gap;
  for (const s of run.slices) {
    places.push({ x, y: gap });
    x += s.width + gap;
  }
  // Even sides: on a canvas of odd width Phaser 3 draws a NineSlice half a pixel aside, so that
  // nearest filtering takes its neighbour's column.
  const even = (n) => n + (n % 2);
  const width = even(x);
  const height = even(Math.max(...run.slices.map((s) => s.height)) + 2 * gap);
  const drawn = [];
  const bordersRead = [];
  let pixels;
  let renderer;
  if (run.engine === "pixi") {
    const { P, app, textures } = await pixiApp(run, width, height);
    run.slices.forEach((s, i) => {
      const texture = textures[s.name];
      if (!texture) return;
      bordersRead.push({ name: s.name, borders: texture.defaultBorders ?? null });
      const sprite = new P.NineSliceSprite({ texture, width: s.width, height: s.height });
      sprite.position.set(places[i].x, places[i].y);
      app.stage.addChild(sprite);
      drawn.push(i);
    });
    app.renderer.render(app.stage);
    renderer = app.renderer.name;
    pixels = pixelsOf(app.canvas, width, height);
    app.destroy(true);
  } else {
    const game = await phaserGame(run, width, height, (scene, g, done) => {
      const texture = scene.textures.get("atlas");
      run.slices.forEach((s, i) => {
        if (!texture.has(s.name)) return;
        const frame = texture.get(s.name);
        bordersRead.push({ name: s.name, borders: frame.scale9 ? { ...frame.data.scale9Borders } : null });
        const slice = scene.add.nineslice(places[i].x, places[i].y, "atlas", s.name, s.width, s.height);
        slice.setOrigin(0, 0);
        drawn.push(i);
      });
      afterTwoRenders(g, () => done(g));
    });
    renderer = phaserRenderer(game);
    pixels = pixelsOf(game.canvas, width, height);
    game.destroy(true);
  }
  const differed = [];
  for (const i of drawn) {
    const wrong = differingPixels(pixels, places[i], expected[i]);
    if (wrong > 0) differed.push({ name: run.slices[i].name, pixels: wrong, first: firstDifference });
  }
  return { label: run.label, renderer, frames: run.slices.length, drawn: drawn.length, compared: drawn.length, differed, bordersRead };
};

// Each animation built by the engine from the atlas's own list of it (PixiJS: the sheet's
// animations into an AnimatedSprite; Phaser: the frame names and meta.animations' frameRate and
// repeat into its animation manager), stepped through its frames one by one, each drawing
// compared with the source image of the frame that the test expects at that step.
window.drawAnimations = async (run) => {
  const width = 128;
  const height = 128;
  const at = { x: gap, y: gap };
  const steps = [];
  const found = [];
  let renderer;
  const compare = (pixels, animation, i, source) => {
    const wrong = differingPixels(pixels, at, source);
    steps.push({ animation: animation.name, step: i, frame: animation.frames[i].name, pixels: wrong, first: wrong ? firstDifference : null });
  };
  const sources = await Promise.all(run.animations.map((a) => Promise.all(a.frames.map((f) => decodeUrl(`/atlas/${f.source}`)))));
  if (run.engine === "pixi") {
    const { P, app, animations } = await pixiApp(run, width, height);
    run.animations.forEach((animation, a) => {
      const textures = animations[animation.name];
      found.push({ name: animation.name, frames: textures ? textures.length : 0 });
      if (!textures) return;
      const sprite = new P.AnimatedSprite({ textures, autoUpdate: false });
      sprite.position.set(at.x, at.y);
      app.stage.addChild(sprite);
      for (let i = 0; i < Math.min(textures.length, animation.frames.length); ++i) {
        sprite.gotoAndStop(i);
        app.renderer.render(app.stage);
        compare(pixelsOf(app.canvas, width, height), animation, i, sources[a][i]);
      }
      app.stage.removeChild(sprite);
    });
    renderer = app.renderer.name;
    app.destroy(true);
  } else {
    const data = await (await fetch(`/atlas/${run.atlas[0]}`)).json();
    const game = await phaserGame(run, width, height, (scene, g, done) => {
      const queue = [];
      for (const [a, animation] of run.animations.entries()) {
        const frames = data.animations?.[animation.name];
        if (!frames) {
          found.push({ name: animation.name, frames: 0 });
          continue;
        }
        const made = scene.anims.create({ key: animation.name, frames: frames.map((frame) => ({ key: "atlas", frame })), ...data.meta.animations[animation.name] });
        found.push({ name: animation.name, frames: made.frames.length, frameRate: made.frameRate, repeat: made.repeat });
        const sprite = scene.add.sprite(at.x, at.y, "atlas").setOrigin(0, 0).setVisible(false);
        sprite.play(animation.name);
        sprite.anims.pause();
        for (let i = 0; i < Math.min(made.frames.length, animation.frames.length); ++i) queue.push({ sprite, made, animation, a, i });
      }
      // One step at a time: set the frame, let the game draw, read it back.
      const next = () => {
        const step = queue.shift();
        if (!step) {
          done(g);
          return;
        }
        for (const other of scene.children.list) other.setVisible(other === step.sprite);
        step.sprite.anims.setCurrentFrame(step.made.frames[step.i]);
        afterTwoRenders(g, () => {
          compare(pixelsOf(g.canvas, width, height), step.animation, step.i, sources[step.a][step.i]);
          next();
        });
      };
      next();
    });
    renderer = phaserRenderer(game);
    game.destroy(true);
  }
  const differed = steps.filter((s) => s.pixels > 0);
  return { label: run.label, renderer, found, frames: run.animations.reduce((n, a) => n + a.frames.length, 0), drawn: steps.length, compared: steps.length, differed };
};

// A PNG as the browser decodes it, read back exactly: uploaded to a WebGL texture without
// premultiplying or colour conversion, and read from a framebuffer. A 2D canvas stores
// premultiplied pixels, which loses the colour of translucent and transparent ones.
async function exactPixelsOf(url) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const { naturalWidth: width, naturalHeight: height } = image;
  const gl = new OffscreenCanvas(1, 1).getContext("webgl2");
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
  gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
  if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) throw new Error(`${url}: the texture cannot be read back`);
  const data = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
  gl.getExtension("WEBGL_lose_context")?.loseContext();
  return { width, height, data };
}

// Each PNG decoded by the browser against the exact RGBA bytes it must give back (every
// channel, the colour of transparent pixels too).
window.decodeExactly = async (run) => {
  const differed = [];
  for (const file of run.files) {
    const decoded = await exactPixelsOf(`/atlas/${file.png}`);
    const expected = new Uint8Array(await (await fetch(`/atlas/${file.rgba}`)).arrayBuffer());
    if (decoded.width !== file.width || decoded.height !== file.height || decoded.data.length !== expected.length) {
      differed.push({ name: file.png, size: [decoded.width, decoded.height] });
      continue;
    }
    let wrong = 0;
    let first = null;
    for (let at = 0; at < expected.length; at += 4) {
      if ([0, 1, 2, 3].every((c) => decoded.data[at + c] === expected[at + c])) continue;
      if (wrong++ === 0) {
        const pixel = at / 4;
        first = { x: pixel % file.width, y: Math.floor(pixel / file.width), decoded: Array.from(decoded.data.slice(at, at + 4)), expected: Array.from(expected.slice(at, at + 4)) };
      }
    }
    if (wrong > 0) differed.push({ name: file.png, pixels: wrong, first });
  }
  return { label: run.label, renderer: "webgl", frames: run.files.length, compared: run.files.length, differed };
};
