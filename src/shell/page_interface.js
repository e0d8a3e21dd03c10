// The shell's page interface, put into every page of the application origin
// before the page's own scripts run (after Qt's WebChannel client). It talks to
// the window's bridge object and offers the page one global object,
// window.__TAVRIN__: commands, callbacks, events, the application's name and
// version, file and message dialogs, the link opener, full screen, the page
// socket's address and running a menu item. Command calls go over the page
// socket once it is open, so that they never wait for the window's thread;
// until then, and whenever it is closed, over the WebChannel.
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
    connectSocket();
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

  // The page socket's command path. `socket` takes calls once open; while a
  // new socket waits for the calls already given to the WebChannel to reach
  // the core, later calls wait in `switching`, so that calls keep their order.
  var socket = null;
  var switching = null;
  var socketCalls = new Map();
  var RECONNECT_MS = 1000;

  function sendOnSocket(id, name, text, call) {
    socketCalls.set(id, call);
    socket.send('{"call":' + id + ',"command":' + JSON.stringify(name) + ',"args":' + text + '}');
  }

  function invoke(name, args) {
    return new Promise(function (resolve, reject) {
      var text = JSON.stringify(args === undefined ? {} : args);
      var id = nextCall++;
      var call = { resolve: resolve, reject: reject };
      if (socket) return sendOnSocket(id, name, text, call);
      if (switching) return switching.push(function (open) {
        if (open) return sendOnSocket(id, name, text, call);
        pending.set(id, call);
        bridge.invoke(name, text, id);
      });
      pending.set(id, call);
      var send = function () { bridge.invoke(name, text, id); };
      if (bridge) send();
      else waiting.push(send);
    });
  }

  function connectSocket() {
    operation('socket:address').then(function (address) {
      var opened = new WebSocket(address.url + '?token=' + encodeURIComponent(address.token));
      var wasOpen = false;
      opened.onopen = function () {
        wasOpen = true;
        switching = [];
        // A WebChannel round trip: its answer comes after every call given
        // to the WebChannel before it has reached the core.
        var drained = function () {
          var held = switching;
          switching = null;
          var open = opened.readyState === WebSocket.OPEN;
          if (open) socket = opened;
          held.forEach(function (send) { send(open); });
        };
        operation('socket:address').then(drained, drained);
      };
      opened.onmessage = function (event) {
        if (typeof event.data !== 'string') return;
        var message = JSON.parse(event.data);
        var call = socketCalls.get(message.reply);
        if (!call) return;
        socketCalls.delete(message.reply);
        if ('error' in message) call.reject(message.error);
        else call.resolve(message.value);
      };
      opened.onclose = function () {
        if (socket === opened) socket = null;
        // Whether these calls ran is unknown: they are not sent again.
        socketCalls.forEach(function (call) { call.reject('the page socket closed before the reply'); });
        socketCalls.clear();
        // A refused socket is not asked again; one that was open is.
        if (wasOpen) setTimeout(connectSocket, RECONNECT_MS);
      };
    }, function () {});
  }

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
      invoke: invoke,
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
