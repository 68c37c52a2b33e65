// The board's page in headless Chromium, served by serve-web. `BrowserPageTest.js render`: the
// canvas equals, pixel for pixel, what `quorventa render` of the Linux build writes for the same
// options. `BrowserPageTest.js motion`: a scrolled board moves by whole LED columns, space pauses
// and resumes it, destroy ends its threads. Exits 77, saying why, when what it needs is missing.
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {after, before, test} = require('node:test');
const assert = require('node:assert/strict');

const {ProjectDir, ChromiumPath, startServer, launchChromium, collectProblems} = require('./Browser');

const PageDir = process.env.QV_PAGE_DIR || path.join(ProjectDir, 'build-web', 'quorventa-web');
const OutputDir = process.env.QV_OUTPUT_DIR || path.join(ProjectDir, 'build-web', 'tests', 'output');
const RenderCommand = process.env.QV_RENDER || path.join(ProjectDir, 'build', 'bin', 'quorventa');
const FontConfig = path.join(ProjectDir, 'tests', 'fonts', 'fonts.conf');
const SkipStatus = 77;
// Generous: a loaded machine runs several suites beside this one.
const WaitMs = 20000;
// Led size 4 and one pixel between columns.
const Pitch = 5;
const ScrolledQuery = 'led-size=4&columns=60&interval=20&text=Hello, world';

function skipUnless(present, reason) {
  if (present) return;
  console.log(`${path.basename(__filename)}: Skipped\n${reason}`);
  process.exit(SkipStatus);
}

const group = process.argv[2];
if (group !== 'render' && group !== 'motion') {
  console.error('usage: BrowserPageTest.js render|motion');
  process.exit(2);
}
skipUnless(fs.existsSync(path.join(__dirname, 'node_modules', 'puppeteer-core')),
           'no puppeteer-core in tests/web/node_modules: scripts/install-deps web installs it');
skipUnless(fs.existsSync(ChromiumPath), `no Chromium at ${ChromiumPath}: scripts/install-deps web installs it`);
skipUnless(fs.existsSync(path.join(PageDir, 'index.html')), `no page in ${PageDir}: cmake --build --preset web makes it`);
if (group === 'render')
  skipUnless(fs.existsSync(RenderCommand), `no Linux build's ${RenderCommand} to compare with: make build makes it`);

const {decodePng} = require('./PngFile');
const {capture, saveCanvas, differenceOf, shiftInColumns} = require('./Pictures');

let server;
let chromium;

before(async () => {
  fs.mkdirSync(OutputDir, {recursive: true});
  server = await startServer(PageDir);
  chromium = await launchChromium();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) await server.stop();
});

// A new tab with the page of query, once its board's first picture is on the canvas.
async function openBoard(query) {
  const page = await chromium.browser.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}?${query}`);
  const refused = await page.evaluate(() => window.boardReady.then(() => null, (error) => error.message));
  assert.equal(refused, null, `?${query}: the board refused to start: ${refused}\n${problems.join('\n')}`);
  return page;
}

const frames = (page) => page.evaluate(() => window.board.frames);

function waitForFrames(page, count, what) {
  return page.waitForFunction((count) => window.board.frames >= count, {timeout: WaitMs, polling: 'raf'}, count)
    .catch((error) => { throw new Error(`${what}: board.frames did not reach ${count}: ${error.message}`); });
}

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Whether the canvas comes to differ from picture within WaitMs. A new picture on the canvas may
// be the same one drawn again: board.frames alone does not tell.
async function waitForChange(page, picture) {
  for (const started = Date.now(); Date.now() - started < WaitMs; await pause(20))
    if (differenceOf(await capture(page), picture)) return true;
  return false;
}

// The command line the page makes of its query: each name an option, its value (if any) the next
// word, and text the message.
function commandLineOf(query) {
  const words = [];
  let text = [];
  for (const [name, value] of new URLSearchParams(query)) {
    if (name === 'text') text = [value];
    else words.push(`--${name}`, ...(value === '' ? [] : [value]));
  }
  return [...words, ...text];
}

function linuxRender(query, file) {
  const args = ['render', '--out', file, ...commandLineOf(query)];
  const result = spawnSync(RenderCommand, args, {env: {...process.env, FONTCONFIG_FILE: FontConfig}, encoding: 'utf8'});
  assert.equal(result.status, 0, `${RenderCommand} ${args.join(' ')}: ${result.stderr}`);
  return decodePng(fs.readFileSync(file), file);
}

// For a first picture that differs: whether the still board's picture that came after it is
// the one expected, which tells a picture put too early from one drawn wrong.
async function laterPictureNote(page, expected) {
  await pause(300);
  const count = await frames(page);
  if (count < 2) return '; no picture came after it';
  const later = differenceOf(await capture(page), expected);
  return later ? `; picture ${count}, later, differs too` : `; picture ${count}, later, equals it: the page showed a picture before the board's`;
}

function defineRenderTests() {
  const cases = [
    {name: 'dot-font', query: 'dot-font&still&led-size=4&columns=60&text=12:34:56'},
    {name: 'font', query: 'still&led-size=4&columns=60&text=Hello'},
    {name: 'bold-italic', query: 'still&bold&italic&led-size=3&columns=80&text=Quorventa Ä€'},
    // An odd count of pixels: the picture's last one does not fill the page's 8-byte copies.
    {name: 'odd-size', query: 'still&width=61&height=57&led-size=3&text=Hi'},
  ];
  for (const {name, query} of cases)
    test(`?${query} draws what quorventa render draws on Linux`, {timeout: 2 * WaitMs}, async () => {
      const page = await openBoard(query);
      const drawn = await capture(page);
      await saveCanvas(page, path.join(OutputDir, `page-${name}.png`));
      const expected = linuxRender(query, path.join(OutputDir, `page-${name}-linux.png`));
      const difference = differenceOf(drawn, expected);
      if (difference) assert.fail(`?${query}, the first picture on the canvas, against the Linux render: ` +
                                  `${difference.text}${await laterPictureNote(page, expected)}`);
      await page.close();
    });
}

// Captures of each of count new pictures on the canvas, one after another.
async function capturesOfNewFrames(page, count) {
  const captures = [];
  for (let i = 0; i < count; ++i) {
    await waitForFrames(page, (await frames(page)) + 1, `capture ${i}`);
    captures.push(await capture(page));
  }
  return captures;
}

function defineMotionTests() {
  test('a scrolled board moves left by whole LED columns', {timeout: 2 * WaitMs}, async () => {
    const failed = path.join(OutputDir, 'page-scrolled-failed.png');
    fs.rmSync(failed, {force: true});
    const page = await openBoard(ScrolledQuery);
    // The text comes in at the right edge: a third of the board in, most of what is compared is text.
    await waitForFrames(page, 20, 'the text coming in');
    const captures = await capturesOfNewFrames(page, 12);
    let moved = 0;
    for (let i = 1; i < captures.length; ++i) {
      const columns = shiftInColumns(captures[i - 1], captures[i], Pitch, 30);
      if (columns instanceof Error) {
        await saveCanvas(page, failed);
        assert.fail(`capture ${i} against capture ${i - 1}: ${columns.message}`);
      }
      moved += columns;
    }
    assert.ok(moved > 0, 'the board did not move over 12 new pictures');
    await saveCanvas(page, path.join(OutputDir, 'page-scrolled.png'));
    await page.close();
  });

  test('space on the canvas pauses the board and again resumes it', {timeout: 2 * WaitMs}, async () => {
    const page = await openBoard(ScrolledQuery);
    await waitForFrames(page, (await frames(page)) + 2, 'before the key');
    await page.focus('#board');
    await page.keyboard.press('Space');
    // A picture on its way when the key arrived may still come.
    await pause(300);
    const pausedFrames = await frames(page);
    const paused = await capture(page);
    await pause(600);
    assert.equal(await frames(page), pausedFrames, 'board.frames grew after the pause had settled');
    const still = differenceOf(await capture(page), paused);
    assert.equal(still, null, `the paused canvas changed: ${still && still.text}`);

    await page.keyboard.press('Space');
    assert.ok(await waitForChange(page, paused), `the board still shows the paused picture ${WaitMs} ms after the second space`);
    await page.close();
  });

  test('destroy ends the board\'s threads and its canvas stays as it is', {timeout: 2 * WaitMs}, async () => {
    const page = await openBoard(ScrolledQuery);
    await waitForFrames(page, (await frames(page)) + 2, 'before destroy');
    assert.ok(page.workers().length > 0, 'the scrolling board runs on no worker');
    assert.ok(await page.evaluate(() => window.board.threads()) > 0, 'board.threads() is 0 while it scrolls');

    await page.evaluate(() => window.board.destroy());
    assert.equal(await page.evaluate(() => window.board.threads()), 0, 'board.threads() after destroy');
    const started = Date.now();
    while (page.workers().length > 0 && Date.now() - started < WaitMs) await pause(50);
    assert.equal(page.workers().length, 0, `workers still running ${WaitMs} ms after destroy: ` +
                                           page.workers().map((worker) => worker.url()).join(', '));
    const endFrames = await frames(page);
    const end = await capture(page);
    await pause(300);
    assert.equal(await frames(page), endFrames, 'board.frames grew after destroy');
    const still = differenceOf(await capture(page), end);
    assert.equal(still, null, `the canvas changed after destroy: ${still && still.text}`);
    await page.close();
  });
}

if (group === 'render') defineRenderTests();
else defineMotionTests();
