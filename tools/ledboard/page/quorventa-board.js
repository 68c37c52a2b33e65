// QuorventaBoard: LED boards on canvases of a page.
//
//   const board = QuorventaBoard.create(canvas, {text: 'Hello', ledColor: 'orange', interval: 20});
//   await board.ready;           // the first picture is on the canvas
//   board.setNextText('World');  // at the end of the pass; setText changes it now
//   board.pause(); board.resume(); board.setInterval(10);
//   await board.destroy();       // the board's program and its threads have ended
//
// The options are ledboard's command line, camel-cased (ledColor is --led-color, dotFont: true is
// --dot-font); args adds words as they are. Each board is a program of its own, run by workers:
// the page must be cross-origin isolated (served with COOP same-origin and COEP require-corp).
(function(global) {
  'use strict';

  const scriptUrl = document.currentScript ? document.currentScript.src : location.href;
  const programUrl = new URL('webboard.js', scriptUrl).href;
  let program = null;

  function loadProgram() {
    if (!program)
      program = new Promise(function(resolve, reject) {
        const script = document.createElement('script');
        script.src = programUrl;
        script.onload = function() { resolve(global.createWebboard); };
        script.onerror = function() { reject(new Error('QuorventaBoard: cannot load ' + programUrl)); };
        document.head.appendChild(script);
      });
    return program;
  }

  function commandLine(options) {
    const args = [];
    let text = null;
    Object.keys(options || {}).forEach(function(name) {
      const value = options[name];
      if (name === 'text') text = String(value);
      else if (name === 'args') value.forEach(function(word) { args.push(String(word)); });
      else if (value !== false && value !== null && value !== undefined) {
        args.push('--' + name.replace(/[A-Z]/g, function(c) { return '-' + c.toLowerCase(); }));
        if (value !== true) args.push(String(value));
      }
    });
    if (text !== null) args.push('--', text);
    return args;
  }

  function create(canvas, options) {
    const problems = [];
    let started = false;
    let ended = false;
    let waiting = [];
    let readyWith, refuseWith, endWith;
    const ready = new Promise(function(resolve, reject) { readyWith = resolve; refuseWith = reject; });
    const end = new Promise(function(resolve) { endWith = resolve; });
    const module = {
      arguments: commandLine(options),
      canvases: [canvas],
      mainScriptUrlOrBlob: programUrl,
      locateFile: function(file) { return new URL(file, programUrl).href; },
      print: function(line) { console.log(line); },
      printErr: function(line) { problems.push(line); console.error(line); },
      onFrame: function() {
        if (started) return;
        started = true;
        readyWith(board);
        waiting.forEach(function(call) { call(); });
        waiting = [];
      },
      onExit: function(status) {
        ended = true;
        if (!started) refuseWith(new Error(problems.join('\n') || 'the board ended with status ' + status));
        endWith(status);
      },
    };

    // Calls before the first picture wait for it: the board takes them once it shows.
    function ask(call) {
      if (ended) return;
      if (started) call(); else waiting.push(call);
    }

    // now: 1 at once, keeping the position; 0 at the end of the pass.
    function sendText(text, now) {
      ask(function() { module.ccall('qv_page_set_text', null, ['string', 'number'], [String(text), now]); });
    }

    const board = {
      canvas: canvas,
      ready: ready,
      get frames() { return module.frames || 0; },
      setText: function(text) { sendText(text, 1); },
      setNextText: function(text) { sendText(text, 0); },
      pause: function() { ask(function() { module._qv_page_set_running(0); }); },
      resume: function() { ask(function() { module._qv_page_set_running(1); }); },
      setInterval: function(milliseconds) { ask(function() { module._qv_page_set_interval(milliseconds | 0); }); },
      threads: function() { return ended || !module.qvThreads ? 0 : module.qvThreads(); },
      destroy: function() {
        if (ended) return end;
        if (started) module._qv_page_quit(); else waiting.push(function() { module._qv_page_quit(); });
        return end;
      },
    };
    ready.catch(function() {});
    loadProgram().then(function(createWebboard) { return createWebboard(module); })
      .catch(function(error) { ended = true; refuseWith(error); endWith(-1); });
    return board;
  }

  global.QuorventaBoard = {create: create};
})(window);
