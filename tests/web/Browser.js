// The page's server and headless Chromium, for the browser tests and the web bench: serve-web on a
// free port, and the machine's Chromium driven through puppeteer-core with a profile of its own.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');

const ProjectDir = path.resolve(__dirname, '..', '..');
const ChromiumPath = process.env.QV_CHROMIUM || '/usr/bin/chromium';
const StartSeconds = 30;

class TBrowserError extends Error {}

// Rejects with what it waited for once seconds have passed without promise settling.
function within(seconds, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new TBrowserError(`${what}: nothing after ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// serve-web on folder: {url, stop()}, once it listens.
async function startServer(folder) {
  const server = spawn(process.execPath, [path.join(ProjectDir, 'scripts', 'serve-web'), '--port', '0', folder],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const exited = new Promise((resolve) => server.once('exit', resolve));
  const firstLine = new Promise((resolve, reject) => {
    readline.createInterface({input: server.stdout}).once('line', resolve);
    exited.then((status) => reject(new TBrowserError(`serve-web ${folder} ended with status ${status}`)));
  });
  const url = await within(StartSeconds, `serve-web ${folder}`, firstLine);
  return {
    url,
    stop: () => {
      server.kill('SIGTERM');
      return exited;
    },
  };
}

function chromiumArguments(userDataDir) {
  // puppeteer adds --headless (as --headless=new, the one headless mode Chromium has now).
  const flags = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

// Chromium with a new profile: {browser, pid, close()}; close removes the profile too.
async function launchChromium() {
  if (!fs.existsSync(ChromiumPath))
    throw new TBrowserError(`no Chromium at ${ChromiumPath}: scripts/install-deps web installs it`);
  const puppeteer = require('puppeteer-core');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorventa-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: ChromiumPath,
    headless: true,
    args: chromiumArguments(userDataDir),
    userDataDir,
    protocolTimeout: StartSeconds * 1000,
  });
  return {
    browser,
    pid: browser.process().pid,
    close: async () => {
      await browser.close();
      fs.rmSync(userDataDir, {recursive: true, force: true});
    },
  };
}

// The console's errors and the page's uncaught exceptions, for a failure to show.
function collectProblems(page) {
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
  return problems;
}

module.exports = {ProjectDir, ChromiumPath, TBrowserError, within, startServer, launchChromium, collectProblems};
