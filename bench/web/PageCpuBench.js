// PageCpuBench.js [PAGE_DIR]: the CPU time of headless Chromium, all its processes, for the board's
// page at 960 x 140 and 100 steps a second, beside its floor: a bare page that puts the board's
// own picture with putImageData on every animation frame (60 a second in headless Chromium, so
// the board too shows at most 60 of its 100 steps). Each is measured QV_BENCH_ROUNDS (5) times,
// alternately, for QV_BENCH_SECONDS (4) after a warm-up, each in a page of its own; the ratio is
// the median of the rounds' ratios, since Chromium's own frame work varies by a third from one
// page to the next. The figures are printed as the native benches print theirs, beside the bound
// of 1.3 times the floor.
'use strict';

const fs = require('fs');
const path = require('path');

const TestsDir = path.join(__dirname, '..', '..', 'tests', 'web');
const {ProjectDir, ChromiumPath, startServer, launchChromium, collectProblems} = require(path.join(TestsDir, 'Browser'));
const {capture} = require(path.join(TestsDir, 'Pictures'));

const PageDir = process.argv[2] || path.join(ProjectDir, 'build-web', 'quorventa-web');
const Seconds = Number(process.env.QV_BENCH_SECONDS || 4);
const WarmUpSeconds = 2;
const Rounds = Number(process.env.QV_BENCH_ROUNDS || 5);
const Bound = 1.3;
const Width = 960;
const Height = 140;
const BoardQuery = `width=${Width}&height=${Height}&interval=10&text=Quorventa in a web page, 100 steps a second`;
// The unit of /proc/PID/stat's times, USER_HZ, which Linux fixes at 100 for user space.
const ClockTicks = 100;

function fail(problem) {
  console.error(`PageCpuBench: ${problem}`);
  process.exit(1);
}

// The kind of a Chromium process, from its --type= option: renderer, gpu-process, utility...;
// the browser process has none. A forked process's command line is rewritten as one string.
function kindOf(pid) {
  try {
    const type = /--type=([^\s\0]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'));
    return type ? type[1] : 'browser';
  } catch {
    return 'gone';
  }
}

// utime + stime in seconds of pid and every process under it, by kind of process.
function treeCpuSeconds(pid) {
  const children = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'latin1');
    } catch {
      continue;
    }
    // The command's name, in parentheses, may hold spaces: the fields count from after it.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  const byKind = {};
  for (const waiting = [pid]; waiting.length;) {
    const next = waiting.pop();
    const kind = kindOf(next);
    byKind[kind] = (byKind[kind] || 0) + (ticks.get(next) || 0) / ClockTicks;
    waiting.push(...(children.get(next) || []));
  }
  return byKind;
}

const total = (byKind) => Object.values(byKind).reduce((sum, seconds) => sum + seconds, 0);

const pause = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// CPU seconds per second of Chromium, in all and by kind of process, and pictures per second,
// while page runs as it is.
async function measure(chromium, page, countPictures) {
  await pause(WarmUpSeconds);
  const cpuBefore = treeCpuSeconds(chromium.pid);
  const picturesBefore = await page.evaluate(countPictures);
  const start = process.hrtime.bigint();
  await pause(Seconds);
  const cpuAfter = treeCpuSeconds(chromium.pid);
  const picturesAfter = await page.evaluate(countPictures);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  const byKind = {};
  for (const kind of Object.keys(cpuAfter)) byKind[kind] = (cpuAfter[kind] - (cpuBefore[kind] || 0)) / elapsed;
  return {cpu: total(byKind), byKind, pictures: (picturesAfter - picturesBefore) / elapsed};
}

async function openBoard(chromium, url) {
  const page = await chromium.browser.newPage();
  const problems = collectProblems(page);
  await page.goto(`${url}?${BoardQuery}`);
  const refused = await page.evaluate(() => window.boardReady.then(() => null, (error) => error.message));
  if (refused) fail(`the board refused ?${BoardQuery}: ${refused}\n${problems.join('\n')}`);
  const picture = await capture(page);
  if (picture.width !== Width || picture.height !== Height)
    fail(`?${BoardQuery} made a ${picture.width}x${picture.height} board, not ${Width}x${Height}`);
  return {page, picture};
}

async function openBare(chromium, url, picture) {
  const page = await chromium.browser.newPage();
  await page.goto(`${url}bare.html`);
  await page.evaluate((base64, width, height) => window.startPutting(base64, width, height),
                      Buffer.from(picture.data).toString('base64'), picture.width, picture.height);
  return page;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// A counter as Google Benchmark prints one: six significant digits, below 1 in m or u.
function counter(value) {
  const [scale, suffix] = value >= 1 || value === 0 ? [1, ''] : value >= 1e-3 ? [1e-3, 'm'] : [1e-6, 'u'];
  return `${+(value / scale).toPrecision(6)}${suffix}`;
}

async function main() {
  if (!fs.existsSync(ChromiumPath)) fail(`no Chromium at ${ChromiumPath}: scripts/install-deps web installs it`);
  if (!fs.existsSync(path.join(PageDir, 'index.html'))) fail(`no page in ${PageDir}: make web-page builds it`);
  const boardServer = await startServer(PageDir);
  const bareServer = await startServer(__dirname);
  const chromium = await launchChromium();
  try {
    const totals = {board: {cpu: 0, pictures: 0, byKind: {}}, bare: {cpu: 0, pictures: 0, byKind: {}}};
    const add = (into, figures) => {
      into.cpu += figures.cpu / Rounds;
      into.pictures += figures.pictures / Rounds;
      for (const [kind, cpu] of Object.entries(figures.byKind)) into.byKind[kind] = (into.byKind[kind] || 0) + cpu / Rounds;
    };
    const ratios = [];
    for (let round = 0; round < Rounds; ++round) {
      const {page: boardPage, picture} = await openBoard(chromium, boardServer.url);
      const board = await measure(chromium, boardPage, () => window.board.frames);
      await boardPage.close();
      const barePage = await openBare(chromium, bareServer.url, picture);
      const bare = await measure(chromium, barePage, () => window.puts);
      await barePage.close();
      add(totals.board, board);
      add(totals.bare, bare);
      ratios.push(board.cpu / bare.cpu);
    }
    const ratio = median(ratios);
    const counters = {
      bound: Bound,
      floor_cpu_per_s: totals.bare.cpu,
      floor_pictures_per_s: totals.bare.pictures,
      op_cpu_per_s: totals.board.cpu,
      op_pictures_per_s: totals.board.pictures,
      x_floor: ratio,
    };
    const line = Object.entries(counters).map(([name, value]) => `${name}=${counter(value)}`).join(' ');
    const kinds = (byKind) => Object.entries(byKind).filter(([kind, cpu]) => kind !== 'gone' && cpu > 0)
      .map(([kind, cpu]) => `${kind}=${counter(cpu)}`).join(' ');
    console.log(`BM_WebPageCpu/${Width}x${Height}/100Hz ${line} (cpu_per_s by process: board ${kinds(totals.board.byKind)}; ` +
                `floor ${kinds(totals.bare.byKind)}) headless Chromium, every process, ${Rounds} x ${Seconds} s each, ` +
                `x_floor the median of the rounds' (${ratios.map((r) => r.toFixed(2)).join(' ')}); ` +
                'floor a bare page putting the same picture each animation frame');
    if (ratio > Bound) console.log(`BM_WebPageCpu: x_floor ${counter(ratio)} is over its bound of ${Bound}`);
  } finally {
    await chromium.close();
    await Promise.all([boardServer.stop(), bareServer.stop()]);
  }
}

main().catch((error) => fail(error.stack || error.message));
