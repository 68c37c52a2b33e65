// Given to the web build's test programs (--pre-js, tests/CMakeLists.txt). Under NODERAWFS,
// emscripten makes dup and dup2 open the file's path again with the flags it was opened with, so a
// file made with O_EXCL (GoogleTest's capture of standard error, from mkstemp) cannot be
// duplicated, and one opened with O_TRUNC would be emptied: it is opened again without the flags
// that only creating a file means.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var creating = 64 | 128 | 512; // O_CREAT | O_EXCL | O_TRUNC
  var reopen = SYSCALLS.doDup;
  SYSCALLS.doDup = function (path, flags, suggestFD) {
    return reopen(path, flags & ~creating, suggestFD);
  };
});
