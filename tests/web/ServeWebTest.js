// scripts/serve-web on a folder of its own: the isolation headers on every answer, the content
// types a page needs, nothing outside the folder however the path is written, GET and HEAD only.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {after, before, test} = require('node:test');
const assert = require('node:assert/strict');
const {startServer} = require('./Browser');

const Isolation = {
  'cross-origin-opener-policy': 'same-origin',
  'cross-origin-embedder-policy': 'require-corp',
  'cross-origin-resource-policy': 'same-origin',
};

let top;
let server;

before(async () => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'quorventa-serve-web-'));
  const served = path.join(top, 'served');
  fs.mkdirSync(path.join(served, 'sub'), {recursive: true});
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  for (const [name, content] of [['index.html', '<p>page'], ['board.js', 'let a;'], ['board.wasm', '\0asm'],
                                 ['sub/index.html', '<p>sub']])
    fs.writeFileSync(path.join(served, name), content);
  server = await startServer(served);
});

after(async () => {
  if (server) await server.stop();
  fs.rmSync(top, {recursive: true, force: true});
});

// The answer to method on the raw path, as sent: no client tidies it first.
function ask(method, rawPath) {
  return new Promise((resolve, reject) => {
    const url = new URL(server.url);
    const request = http.request({host: url.hostname, port: url.port, method, path: rawPath}, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body}));
    });
    request.on('error', reject);
    request.end();
  });
}

test('files come with their type and the isolation headers', async () => {
  const cases = [
    ['/', 'text/html', '<p>page'],
    ['/index.html?dot-font&text=1', 'text/html', '<p>page'],
    ['/board.js', 'text/javascript', 'let a;'],
    ['/board.wasm', 'application/wasm', '\0asm'],
    ['/sub/', 'text/html', '<p>sub'],
  ];
  for (const [rawPath, type, body] of cases) {
    const answer = await ask('GET', rawPath);
    assert.equal(answer.status, 200, rawPath);
    assert.equal(answer.headers['content-type'].split(';')[0], type, rawPath);
    assert.equal(answer.body, body, rawPath);
    for (const [name, value] of Object.entries(Isolation)) assert.equal(answer.headers[name], value, `${rawPath} ${name}`);
  }
});

test('no path reaches outside the folder', async () => {
  const refused = ['/../secret.txt', '/%2e%2e/secret.txt', '/%2E%2E%2Fsecret.txt', '/sub/..%2f..%2fsecret.txt',
                   '/sub%2f%2e%2e%2f%2e%2e%2fsecret.txt', '/..%5csecret.txt', '/index.html%00', '/%zz'];
  for (const rawPath of refused) {
    const answer = await ask('GET', rawPath);
    assert.ok(answer.status === 403 || answer.status === 404, `${rawPath}: status ${answer.status}`);
    assert.ok(!answer.body.includes('secret'), `${rawPath} gave the file outside`);
    assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp', `${rawPath}: refusal's headers`);
  }
  assert.equal((await ask('GET', '/missing.js')).status, 404);
});

test('HEAD answers as GET without the body; other methods are refused', async () => {
  const head = await ask('HEAD', '/board.js');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '6');
  assert.equal(head.body, '');
  for (const method of ['POST', 'PUT', 'DELETE']) {
    const answer = await ask(method, '/board.js');
    assert.equal(answer.status, 405, method);
    assert.equal(answer.headers.allow, 'GET, HEAD', method);
  }
});
