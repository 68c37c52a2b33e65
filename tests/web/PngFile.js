// PNG pictures as RGBA rows, as a canvas's getImageData gives them: 8-bit RGB or RGBA pictures,
// not interlaced, which is what the project's PNG writer makes.
'use strict';

const zlib = require('zlib');

const Signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const ChannelsOfColorType = {2: 3, 6: 4};

class TPngError extends Error {}

function chunksOf(bytes, name) {
  if (bytes.length < Signature.length || !bytes.subarray(0, Signature.length).equals(Signature))
    throw new TPngError(`${name}: not a PNG file`);
  const chunks = [];
  for (let at = Signature.length; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (at + 12 + length > bytes.length) throw new TPngError(`${name}: chunk ${type} at ${at} runs past the end`);
    chunks.push({type, data: bytes.subarray(at + 8, at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes each row's filter in place; rows holds a filter byte before each row of stride bytes.
function unfilter(rows, height, stride, channels, name) {
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    const source = rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = pixels.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? row[x - channels] : 0;
      const upLeft = x >= channels ? above[x - channels] : 0;
      const predictions = [0, left, above[x], (left + above[x]) >> 1, paeth(left, above[x], upLeft)];
      if (!(filter in predictions)) throw new TPngError(`${name}: row ${y} has filter ${filter}`);
      row[x] = (source[x] + predictions[filter]) & 0xff;
    }
  }
  return pixels;
}

// {width, height, data}: data holds width * height RGBA pixels, opaque where the file has no alpha.
function decodePng(bytes, name = 'PNG') {
  const chunks = chunksOf(bytes, name);
  const header = chunks.find((chunk) => chunk.type === 'IHDR');
  if (!header) throw new TPngError(`${name}: no IHDR chunk`);
  const width = header.data.readUInt32BE(0);
  const height = header.data.readUInt32BE(4);
  const [depth, colorType, , , interlace] = header.data.subarray(8, 13);
  const channels = ChannelsOfColorType[colorType];
  if (depth !== 8 || !channels || interlace !== 0)
    throw new TPngError(`${name}: depth ${depth}, colour type ${colorType}, interlace ${interlace}: only 8-bit RGB or RGBA, not interlaced`);
  const compressed = Buffer.concat(chunks.filter((chunk) => chunk.type === 'IDAT').map((chunk) => chunk.data));
  const stride = width * channels;
  const rows = zlib.inflateSync(compressed);
  if (rows.length !== height * (stride + 1))
    throw new TPngError(`${name}: ${rows.length} bytes of rows where ${width} x ${height} needs ${height * (stride + 1)}`);
  const pixels = unfilter(rows, height, stride, channels, name);
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    data.set(pixels.subarray(i * channels, i * channels + 3), i * 4);
    data[i * 4 + 3] = channels === 4 ? pixels[i * channels + 3] : 255;
  }
  return {width, height, data};
}

module.exports = {TPngError, decodePng};
