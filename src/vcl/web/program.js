// The program's side of the port's script, in front of the program's own code (--pre-js):
// where its errors go, when it starts and how its end reaches the page. The page's side
// (vcl.js, VK) is a script of the site's own, loaded before the program's.

if (typeof Module !== 'undefined' && typeof VK !== 'undefined') {
  Module['VK'] = VK;
  var printErr = Module['printErr'] || console.error.bind(console);
  Module['printErr'] = function (text) {
    VK.lastError = text;
    printErr(text);
  };
  // The layout is measured in the page's fonts: the program starts once they are in.
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    if (!VK.fontsIn) return;
    addRunDependency('vk-fonts');
    VK.fontsIn.then(function () { removeRunDependency('vk-fonts'); });
  });
  // main() returns when the question window has closed; with its stack suspended in between,
  // its status comes at the end of the last resumption.
  Module['postRun'] = [].concat(Module['postRun'] || [], function () {
    if (typeof document === 'undefined') return;
    if (!Asyncify.currData) VK.exited(EXITSTATUS | 0);
    else Asyncify.whenDone().then(function (status) { VK.exited(status | 0); },
      function (error) { VK.exited(1); throw error; });
  });
}
