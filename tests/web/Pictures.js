// Pictures of the page's canvas, {width, height, data} with RGBA rows, read in the page and
// compared exactly here: each difference is told by its first pixel.
'use strict';

const fs = require('fs');

// The canvas's pixels as getImageData gives them.
async function capture(page, selector = '#board') {
  const {width, height, base64} = await page.$eval(selector, (canvas) => {
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let at = 0; at < data.length; at += 0x8000) binary += String.fromCharCode(...data.subarray(at, at + 0x8000));
    return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
  });
  return {width, height, data: new Uint8Array(Buffer.from(base64, 'base64'))};
}

// The canvas as the PNG the browser encodes, in file.
async function saveCanvas(page, file, selector = '#board') {
  const url = await page.$eval(selector, (canvas) => canvas.toDataURL('image/png'));
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

function pixelAt(picture, x, y) {
  const at = (y * picture.width + x) * 4;
  return `rgba(${Array.from(picture.data.subarray(at, at + 4)).join(',')})`;
}

// How actual differs from expected where actual's column x + shift stands for expected's column
// x, over the columns both have: null when alike, else the first differing pixel and the count.
function differenceOf(actual, expected, shift = 0) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return {count: Infinity, text: `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`};
  let count = 0;
  let first = null;
  for (let y = 0; y < actual.height; ++y)
    for (let x = 0; x + shift < actual.width; ++x) {
      const a = (y * actual.width + x) * 4;
      const e = (y * actual.width + x + shift) * 4;
      if (actual.data[a] === expected.data[e] && actual.data[a + 1] === expected.data[e + 1] &&
          actual.data[a + 2] === expected.data[e + 2] && actual.data[a + 3] === expected.data[e + 3])
        continue;
      if (count++ === 0) first = {x, y};
    }
  if (count === 0) return null;
  return {
    count,
    text: `${count} pixels differ, the first at (${first.x}, ${first.y}): ${pixelAt(actual, first.x, first.y)}, ` +
          `expected ${pixelAt(expected, first.x + shift, first.y)}`,
  };
}

// The least whole number of pitches, up to most, by which next is previous moved left, the
// columns they share alike; else an Error that tells the nearest miss.
function shiftInColumns(previous, next, pitch, most) {
  let nearest = null;
  for (let columns = 0; columns <= most; ++columns) {
    const difference = differenceOf(next, previous, columns * pitch);
    if (!difference) return columns;
    if (!nearest || difference.count < nearest.difference.count) nearest = {columns, difference};
  }
  return new Error(`no move left by 0 to ${most} columns of ${pitch} px; the nearest, ${nearest.columns} columns: ` +
                   nearest.difference.text);
}

module.exports = {capture, saveCanvas, differenceOf, shiftInColumns};
