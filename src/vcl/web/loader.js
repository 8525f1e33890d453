// How the program's WebAssembly comes into the page, after the port's script (vcl.js): fetched,
// checked to be the very file this script was built with, then compiled. When it cannot be,
// the page says why in one line of its own language and the console gets the detail; nothing
// is thrown at the page.
//
// The build writes the program's size and SHA-256 into the copy of this script that goes
// into the site (src/vcl/web/Site.cmake); a copy without them (the build folder's, a test
// page's) checks only that the file compiles. The hash needs a secure context (https or the
// local machine), as the site's service worker does; elsewhere the size is checked.

if (typeof Module !== 'undefined' && typeof document !== 'undefined') (function () {
  var built = { size: '@VCL_WEB_WASM_SIZE@', sha256: '@VCL_WEB_WASM_SHA256@' };
  var known = function (value) { return value.charAt(0) !== '@'; };

  // The page's one line: it cannot start, and why; the detail goes to the console.
  var fail = function (reason, detail) {
    console.error(document.title + ': ' + detail);
    VK.lastError = 'Не удаётся запустить ' + document.title + ': ' + reason;
    VK.exited(1);
  };

  // Something the program's runtime could not do: in loading, or once it runs.
  Module['onAbort'] = function (what) {
    var detail = String(what).replace(/^Aborted\((.*)\)$/, '$1');
    if (VK.started) {
      console.error(document.title + ': ' + detail);
      VK.lastError = 'Работа ' + document.title + ' прервана из-за внутренней ошибки.';
      VK.exited(1);
    } else {
      fail('внутренняя ошибка.', detail);
    }
  };

  var hex = function (buffer) {
    return Array.from(new Uint8Array(buffer), function (b) {
      return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
  };

  // What is wrong with the bytes that came, or null if they are the program's.
  var problem = function (bytes, name) {
    var size = known(built.size) ? +built.size : -1;
    var same = Promise.resolve(size < 0 || bytes.byteLength === size);
    if (known(built.sha256) && typeof crypto !== 'undefined' && crypto.subtle) {
      same = same.then(function (sized) {
        return sized && crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
          return hex(digest) === built.sha256;
        });
      });
    }
    return same.then(function (ok) {
      if (ok) return null;
      if (WebAssembly.validate(bytes)) {
        return {
          reason: 'файл ' + name + ' — не от этой версии страницы.',
          detail: name + ' is not the one this script was built with (' + bytes.byteLength +
            ' bytes, expected ' + size + ')',
        };
      }
      // The start of a module that ends too soon is one cut short.
      var start = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
      var magic = start.length === 4 && start[0] === 0 && start[1] === 0x61 && start[2] === 0x73 &&
        start[3] === 0x6d;
      return magic && bytes.byteLength < size ? {
        reason: 'файл ' + name + ' загружен не целиком.',
        detail: name + ' is cut short: ' + bytes.byteLength + ' of ' + size + ' bytes',
      } : {
        reason: 'файл ' + name + ' повреждён.',
        detail: name + ' is not a WebAssembly module (' + bytes.byteLength + ' bytes)',
      };
    });
  };

  Module['instantiateWasm'] = function (imports, receive) {
    var url = wasmBinaryFile;
    var name = url.replace(/[?#].*$/, '').replace(/^.*\//, '');
    if (location.protocol === 'file:') {
      fail('страница открыта как файл, а её нужно открыть с веб-сервера.',
        'pages opened from file:// cannot fetch ' + name + '; serve the folder over http(s)');
      return {};
    }
    // How far it got: fetching, checking the bytes, or running the program.
    var stage = 'fetch';
    fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) {
        fail('сервер не отдал файл ' + name + ' (ошибка ' + response.status + ').',
          'GET ' + response.url + ' answered ' + response.status + ' ' + response.statusText);
        return;
      }
      // Compiled as it comes where the server names it WebAssembly, otherwise once it is in;
      // made an instance only once it is known to be the program.
      var type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
      var compiled = Promise.resolve(null);
      if (type === 'application/wasm' && WebAssembly.compileStreaming) {
        compiled = WebAssembly.compileStreaming(response.clone())
          .catch(function () { return null; });
      } else {
        console.warn(document.title + ': ' + name + ' came as "' + type +
          '", not application/wasm: it is compiled once it is all in');
      }
      return response.arrayBuffer().then(function (bytes) {
        stage = 'check';
        return problem(bytes, name).then(function (wrong) {
          if (wrong) return fail(wrong.reason, wrong.detail);
          return compiled.then(function (module) {
            return module || WebAssembly.compile(bytes);
          }).then(function (module) {
            return WebAssembly.instantiate(module, imports).then(function (instance) {
              stage = 'run';
              VK.started = true;
              receive(instance, module);
            });
          });
        });
      });
    }).catch(function (error) {
      // What the program does once it runs is its own, and is thrown as it would be.
      if (stage === 'run') throw error;
      if (stage === 'fetch')
        fail('не удалось загрузить файл ' + name + '.', 'fetching ' + url + ' failed: ' + error);
      else
        fail('файл ' + name + ' — не от этой версии страницы.',
          name + ' did not link with this script: ' + error);
    });
    return {};
  };
})();
