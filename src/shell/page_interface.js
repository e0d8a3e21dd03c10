// The shell's page interface, put into every page of the application origin
// before the page's own scripts run (after Qt's WebChannel client). It talks to
// the window's bridge object and offers the page one global object,
// window.__TAVRIN__: commands, callbacks, events, the application's name and
// version, file and message dialogs, the link opener, full screen, the page
// socket's address and running a menu item.
(function () {
  'use strict';
  if (window.__TAVRIN__ || typeof qt === 'undefined' || !qt.webChannelTransport) return;

  var bridge = null;
  var waiting = [];
  var pending = new Map();
  var callbacks = new Map();
  var nextCall = 1;
  var nextCallback = 1;

  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.shell;
    bridge.replied.connect(function (id, ok, text) {
      var call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(JSON.parse(text));
      else call.reject(text);
    });
    bridge.delivered.connect(function (id, text) {
      var entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.callback(JSON.parse(text));
    });
    waiting.splice(0).forEach(function (send) { send(); });
  });

  function request(method, name, args) {
    return new Promise(function (resolve, reject) {
      var text = JSON.stringify(args === undefined ? {} : args);
      var id = nextCall++;
      pending.set(id, { resolve: resolve, reject: reject });
      var send = function () { bridge[method](name, text, id); };
      if (bridge) send();
      else waiting.push(send);
    });
  }

  function operation(name, args) { return request('call', name, args); }

  function registerCallback(callback, once) {
    var id = nextCallback++;
    callbacks.set(id, { callback: callback, once: !!once });
    return id;
  }

  // Message dialogs: alert shows a box and returns at once; confirm returns a
  // promise of the user's answer.
  window.alert = function (message) {
    operation('dialog:message', { message: message === undefined ? '' : String(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return operation('dialog:confirm', { message: message === undefined ? '' : String(message) });
  };

  // A left click on a link to a new window (or with Ctrl or Shift held) opens a
  // web, mail or telephone address with the system's handler.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    if (!/^(https?:\/\/|mailto:|tel:)/i.test(link.href)) return;
    event.preventDefault();
    operation('opener:open_url', { url: link.href }).catch(function () {});
  });

  // The web view's own zoom stays off: Ctrl with the wheel does not zoom the
  // page (the page still receives the event). Ctrl with plus or minus never
  // zooms in this web view.
  window.addEventListener('wheel', function (event) {
    if (event.ctrlKey) event.preventDefault();
  }, { capture: true, passive: false });

  // Files dragged onto the window are the shell's: the page never hears of
  // them, and the view neither opens them nor navigates to them.
  ['dragenter', 'dragover', 'dragleave', 'drop'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      var data = event.dataTransfer;
      if (!data || Array.prototype.indexOf.call(data.types, 'Files') < 0) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (type !== 'dragleave') data.dropEffect = 'none';
    }, true);
  });

  Object.defineProperty(window, '__TAVRIN__', {
    value: Object.freeze({
      invoke: function (command, args) { return request('invoke', command, args); },
      registerCallback: registerCallback,
      unregisterCallback: function (id) { callbacks.delete(id); },
      event: Object.freeze({
        listen: function (event, handlerId) { return operation('event:listen', { event: event, handler: handlerId }); },
        unlisten: function (event, listenerId) { return operation('event:unlisten', { event: event, id: listenerId }); },
      }),
      app: Object.freeze({
        getName: function () { return operation('app:name'); },
        getVersion: function () { return operation('app:version'); },
      }),
      dialog: Object.freeze({
        open: function (options) { return operation('dialog:open', options); },
        save: function (options) { return operation('dialog:save', options); },
      }),
      opener: Object.freeze({
        openUrl: function (url) { return operation('opener:open_url', { url: url }); },
      }),
      // Where the page socket listens: {url, token}.
      socket: Object.freeze({
        address: function () { return operation('socket:address'); },
      }),
      // Runs a menu item by id, as a picked item would: for the shortcuts of
      // windows other than the main panel.
      menu: Object.freeze({
        run: function (id) { return operation('menu:run', { id: id }); },
      }),
      window: Object.freeze({
        setFullscreen: function (on) { return operation('window:set_fullscreen', { enabled: !!on }); },
        isFullscreen: function () { return operation('window:is_fullscreen'); },
      }),
      // Any shell operation by name, for callers beyond the ones above.
      call: operation,
    }),
  });
})();
