// The browser side of the web display driver: one canvas per surface, the page's input
// recorded as it comes and handed to the driver one record at a time. The driver (in C++)
// decides what each record means; this side only decides, at once, which keys the browser
// must not act on itself.
mergeInto(LibraryManager.library, {
  $webHost: {
    surfaces: {},        // id -> { canvas, context, kind, visible, presented }
    queue: [],           // raw input records, oldest first
    wake: null,          // resolves the driver's wait for input
    waiting: false,      // the program is idle, waiting for input
    wakeups: 0,          // how often input woke the program
    layer: 0,            // z-index of the surface shown or raised last
    firstPaint: false,   // the first complete picture was shown
    presents: [],        // the surface of each present, oldest first; the tests read it
    shownUnpainted: 0,   // surfaces shown before any picture was presented to them
    framePresented: false,
    copied: null,        // what the program offered since the latest cut or copy key
    pastesWanted: 0,     // the program's requests for the clipboard's text, unanswered
    takenText: '',       // the text of the record taken last
    field: null,         // the editable element an entry field's typing comes through
    fieldSurface: 0,     // the surface whose entry field has the focus, 0 for none
    fieldAt: null,       // where that field is on the page, in CSS pixels

    // A framebuffer pixel is a device pixel at every ratio, fractional ones too, so that
    // nothing is scaled on the way to the screen; CSS pixels per framebuffer pixel.
    cssPerPixel: function () {
      return 1 / (window.devicePixelRatio || 1);
    },
    // A finger (a touch screen with no mouse) wants larger targets: the density follows.
    coarse: function () {
      return window.matchMedia('(pointer: coarse)').matches;
    },
    pushViewport: function () {
      webHost.push({ type: 6, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: '', key: '' });
    },
    pushKey: function (key) {
      [4, 5].forEach(function (type) {
        webHost.push({ type: type, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: key,
                       key: key });
      });
    },
    // Hears of the next change of the device pixel ratio (zoom, another monitor): the page
    // is laid out again, as for a new window size.
    watchRatio: function () {
      var ratio = window.devicePixelRatio || 1;
      var query = window.matchMedia('(resolution: ' + ratio + 'dppx)');
      query.addEventListener('change', function () {
        webHost.pushViewport();
        webHost.watchRatio();
      }, { once: true });
    },
    push: function (record) {
      webHost.queue.push(record);
      if (webHost.wake) {
        var wake = webHost.wake;
        webHost.wake = null;
        wake();
      }
    },
    surfaceOf: function (canvas) {
      return Number(canvas.dataset.surface) || 0;
    },
    modifiers: function (e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    },
    // Keys left to the browser: reload, full screen, developer tools, and the Ctrl or
    // Meta shortcuts that manage the tab or the zoom. Everything else (Alt, F10 and Tab
    // among them) belongs to the program, and the browser must not move its focus or open
    // its own menu for it.
    browserKey: function (e) {
      if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return true;
      if (e.metaKey) return true;
      return e.ctrlKey && !e.altKey && /^[rwtnlq0=+\-]$/i.test(e.key);
    },
    // The cut, copy and paste keys: the program hears them, and the browser too, which
    // answers with its clipboard events (the one way to the clipboard that needs no
    // permission).
    clipboardKey: function (e) {
      if (e.altKey || e.metaKey) return false;
      if (e.ctrlKey && !e.shiftKey && /^[xcv]$/i.test(e.key)) return true;
      if (e.ctrlKey && !e.shiftKey && e.key === 'Insert') return true;
      return e.shiftKey && !e.ctrlKey && (e.key === 'Insert' || e.key === 'Delete');
    },
    onKey: function (e) {
      if (webHost.browserKey(e)) return;
      // An on-screen keyboard or an input method at work: what it types comes as input
      // events on the editable element.
      if (e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process')
        return;
      if (e.type === 'keydown' && webHost.clipboardKey(e)) {
        // The program runs before the browser's copy event: what it offers on this key is
        // what that event puts on the clipboard.
        webHost.copied = null;
      } else {
        e.preventDefault();
      }
      webHost.push({ type: e.type === 'keydown' ? 4 : 5, surface: 0, x: 0, y: 0, button: 0,
                     mods: webHost.modifiers(e), code: e.code, key: e.key });
    },
    onCopy: function (e) {
      if (webHost.copied === null) return;
      e.clipboardData.setData('text/plain', webHost.copied);
      webHost.copied = null;
      e.preventDefault();
    },
    onPaste: function (e) {
      e.preventDefault();
      if (webHost.pastesWanted === 0) return;
      webHost.pastesWanted--;
      webHost.push({ type: 9, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: '', key: '',
                     text: e.clipboardData.getData('text/plain') });
    },
    onPointer: function (e) {
      var canvas = e.currentTarget;
      var id = webHost.surfaceOf(canvas);
      if (!id) return;
      var cancelled = e.type === 'pointercancel';
      var type = e.type === 'pointerdown' ? 2 : e.type === 'pointerup' || cancelled ? 3 : 1;
      // As a display server grabs the pointer while a button is held: the window pressed
      // in gets the moves and the release, wherever they happen.
      if (type === 2) canvas.setPointerCapture(e.pointerId);
      // A touch acts as the left button, and only the first finger counts.
      if (e.pointerType === 'touch' && !e.isPrimary) return;
      var rect = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      e.preventDefault();
      // A tap while an entry field has the focus brings the on-screen keyboard back, if the
      // user put it away: the focus given inside the tap may show it.
      if (type === 2 && webHost.fieldSurface && webHost.field &&
          document.activeElement !== webHost.field)
        webHost.field.focus({ preventScroll: true });
      // A touch the browser took over ends as a release outside, which chooses nothing.
      webHost.push({ type: type, surface: id,
                     x: cancelled ? -1 : Math.floor((e.clientX - rect.left) * ratio),
                     y: cancelled ? -1 : Math.floor((e.clientY - rect.top) * ratio),
                     button: e.pointerType === 'touch' ? 1 : e.button + 1,
                     mods: webHost.modifiers(e), code: '', key: '',
                     time: Math.floor(e.timeStamp) });
    },
    // What the editable element was given: text becomes the field's characters, deletions
    // its Backspace and Delete, a line break its Enter. The element shows the field's text as
    // the program last told it (`told`, for screen readers) and goes back to it: the
    // program's answer comes at the end of its loop turn, through the accessibility mirror.
    onFieldInput: function (e) {
      var field = e.currentTarget;
      if (e.isComposing) return;
      var type = e.inputType || '';
      var told = field.told || '';
      if (type.indexOf('insert') === 0 && type !== 'insertLineBreak' &&
          type !== 'insertParagraph') {
        var at = 0;
        while (at < told.length && field.value[at] === told[at]) at++;
        var text = e.data !== null && e.data !== undefined ? e.data
                 : field.value.slice(at, at + field.value.length - told.length);
        if (text) webHost.push({ type: 8, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: '',
                                 key: text });
      } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
        webHost.pushKey('Enter');
      } else if (type.indexOf('deleteContentBackward') === 0 || type === 'deleteWordBackward') {
        webHost.pushKey('Backspace');
      } else if (type.indexOf('deleteContentForward') === 0 || type === 'deleteWordForward') {
        webHost.pushKey('Delete');
      }
      webHost.showTold(field);
    },
    onCompositionEnd: function (e) {
      if (e.data) webHost.push({ type: 8, surface: 0, x: 0, y: 0, button: 0, mods: 0,
                                 code: '', key: e.data });
      webHost.showTold(e.currentTarget);
    },
    showTold: function (field) {
      field.value = field.told || '';
      field.setSelectionRange(field.toldCaret, field.toldCaret);
    },
    // An entry field's editable element, made by the accessibility mirror as the field's own
    // (a textbox named by the field's label): out of sight beneath the canvases and, while
    // the field has the focus, over it, so that the on-screen keyboard comes up for it and
    // the page keeps the field in view. Numeric, as the program's fields take numbers.
    makeField: function () {
      var field = document.createElement('input');
      field.type = 'text';
      field.className = 'pm-text-field';
      field.setAttribute('inputmode', 'numeric');
      field.setAttribute('autocomplete', 'off');
      field.setAttribute('autocorrect', 'off');
      field.setAttribute('autocapitalize', 'off');
      field.setAttribute('enterkeyhint', 'done');
      field.spellcheck = false;
      var style = field.style;
      style.position = 'fixed';
      style.zIndex = '0';
      style.opacity = '0';
      style.border = '0';
      style.padding = '0';
      style.margin = '0';
      style.background = 'transparent';
      style.color = 'transparent';
      style.caretColor = 'transparent';
      style.pointerEvents = 'none';
      style.fontSize = '16px'; // smaller text makes some phones zoom the page on focus
      style.left = '0px';
      style.top = '0px';
      style.width = '1px';
      style.height = '1px';
      field.addEventListener('input', webHost.onFieldInput);
      field.addEventListener('compositionend', webHost.onCompositionEnd);
      return field;
    },
    // The element of the entry field with the focus goes over it.
    placeField: function (field) {
      var at = webHost.fieldAt, style = field.style;
      webHost.field = field;
      if (!at) return;
      style.left = at[0] + 'px';
      style.top = at[1] + 'px';
      style.width = at[2] + 'px';
      style.height = at[3] + 'px';
    },
    // The program has done all it had to do and waits for input.
    beginWait: function () {
      webHost.waiting = true;
      if (webHost.framePresented && !webHost.firstPaint) {
        // The first complete picture of the frame is on the canvas: every window painted
        // once. The page's measurements read this; the tests wait for it.
        webHost.firstPaint = true;
        window.twirlyFirstPaint = performance.now();
        window.dispatchEvent(new Event('twirly-first-paint'));
      }
    },
    endWait: function () {
      webHost.waiting = false;
      webHost.wakeups++;
    },
    place: function (surface, x, y, width, height) {
      var css = webHost.cssPerPixel();
      var canvas = surface.canvas;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      canvas.style.left = (x * css) + 'px';
      canvas.style.top = (y * css) + 'px';
      canvas.style.width = (width * css) + 'px';
      canvas.style.height = (height * css) + 'px';
    },
  },

  web_host_init__deps: ['$webHost', '$Asyncify', '$handleException'],
  web_host_init: function () {
    // Once main has waited for input it is resumed by the page's events, and its return goes
    // to no caller: without this the runtime would never exit, and the page would never hear
    // that the program has ended.
    Asyncify.whenDone().then(function (status) {
      try {
        exit(status);
      } catch (e) {
        handleException(e);
      }
    });
    // Tests and measurements look at the queue, the waits and the first paint here.
    window.twirlyHost = webHost;
    webHost.started = performance.now(); // the program has loaded and opens its display
    document.addEventListener('copy', webHost.onCopy);
    document.addEventListener('cut', webHost.onCopy);
    document.addEventListener('paste', webHost.onPaste);
    window.addEventListener('keydown', webHost.onKey);
    window.addEventListener('keyup', webHost.onKey);
    window.addEventListener('resize', webHost.pushViewport);
    // A tablet's keyboard with its touchpad attached or taken away changes the density.
    window.matchMedia('(pointer: coarse)').addEventListener('change', webHost.pushViewport);
    // The user turned to another window or tab.
    window.addEventListener('blur', function () {
      webHost.push({ type: 7, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: '', key: '' });
    });
    webHost.watchRatio();
    // The page's own menu would cover the program's windows.
    window.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  },

  // The browser window's inside in framebuffer pixels.
  web_host_viewport__deps: ['$webHost'],
  web_host_viewport: function (out) {
    var perCss = window.devicePixelRatio || 1;
    HEAP32[out >> 2] = Math.floor(window.innerWidth * perCss);
    HEAP32[(out >> 2) + 1] = Math.floor(window.innerHeight * perCss);
  },

  web_host_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },

  web_host_coarse_pointer__deps: ['$webHost'],
  web_host_coarse_pointer: function () {
    return webHost.coarse() ? 1 : 0;
  },

  // The entry field of surface `id` at x, y (width by height framebuffer pixels) has the
  // focus; `id` 0: no field has it. The accessibility mirror gives the field's element the
  // page's focus (web_a11y_focus), as it does every element of the program's focus, and puts
  // it here.
  web_host_text_field__deps: ['$webHost'],
  web_host_text_field: function (id, x, y, width, height) {
    var surface = webHost.surfaces[id];
    webHost.fieldSurface = surface ? id : 0;
    if (!surface) return;
    var css = webHost.cssPerPixel();
    var canvas = surface.canvas;
    webHost.fieldAt = [parseFloat(canvas.style.left) + x * css,
                       parseFloat(canvas.style.top) + y * css, width * css, height * css];
  },

  web_host_create__deps: ['$webHost'],
  web_host_create: function (id, kind) {
    var canvas = document.createElement('canvas');
    canvas.className = 'pm-surface pm-' + ['frame', 'dialog', 'popup'][kind];
    canvas.dataset.surface = id;
    canvas.style.display = 'none';
    canvas.tabIndex = -1;
    // Screen readers read the accessibility mirror (web_mirror.js) instead.
    canvas.setAttribute('aria-hidden', 'true');
    // A finger on the canvas is the program's: no page zoom, scroll, long-press menu or
    // delayed click of the browser's own.
    canvas.style.touchAction = 'none';
    canvas.style.webkitTouchCallout = 'none';
    canvas.style.userSelect = 'none';
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
      canvas.addEventListener(type, webHost.onPointer);
    });
    // The page's focus stays where the program put it (on the editable element while an
    // entry field has the focus): neither a touch nor a click on a canvas moves it.
    canvas.addEventListener('touchstart', function (e) { e.preventDefault(); },
                            { passive: false });
    canvas.addEventListener('mousedown', function (e) { e.preventDefault(); });
    document.body.appendChild(canvas);
    webHost.surfaces[id] = { canvas: canvas, context: canvas.getContext('2d'), kind: kind,
                           visible: false, presented: false };
  },

  web_host_destroy__deps: ['$webHost'],
  web_host_destroy: function (id) {
    var surface = webHost.surfaces[id];
    if (!surface) return;
    surface.canvas.remove();
    delete webHost.surfaces[id];
  },

  web_host_place__deps: ['$webHost'],
  web_host_place: function (id, x, y, width, height) {
    var surface = webHost.surfaces[id];
    if (surface) webHost.place(surface, x, y, width, height);
  },

  web_host_show__deps: ['$webHost'],
  web_host_show: function (id, visible) {
    var surface = webHost.surfaces[id];
    if (!surface) return;
    surface.visible = !!visible;
    if (visible && !surface.presented) webHost.shownUnpainted++;
    surface.canvas.style.display = visible ? 'block' : 'none';
    if (visible) surface.canvas.style.zIndex = ++webHost.layer;
    // A surface is shown with the picture presented to it while it was hidden.
    if (visible && surface.kind === 0 && surface.presented) webHost.framePresented = true;
  },

  web_host_raise__deps: ['$webHost'],
  web_host_raise: function (id) {
    var surface = webHost.surfaces[id];
    if (surface && surface.visible) surface.canvas.style.zIndex = ++webHost.layer;
  },

  web_host_set_title: function (utf8) {
    document.title = UTF8ToString(utf8);
  },

  // Puts `width` x `height` pixels (bytes R, G, B, A, row after row) on the canvas at x, y.
  web_host_present__deps: ['$webHost'],
  web_host_present: function (id, rgba, x, y, width, height) {
    var surface = webHost.surfaces[id];
    if (!surface || width <= 0 || height <= 0) return;
    var bytes = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
    surface.context.putImageData(new ImageData(bytes, width, height), x, y);
    surface.presented = true;
    webHost.presents.push(id);
    if (surface.kind === 0 && surface.visible) webHost.framePresented = true;
  },

  // The clipboard. An offer is kept for the copy event that follows the key; a request is
  // answered by the paste event that follows the key, or else (no key, or a browser that
  // keeps its clipboard to itself) with no text once the page's events of the moment are
  // handled.
  web_host_offer_text__deps: ['$webHost'],
  web_host_offer_text: function (utf8) {
    webHost.copied = UTF8ToString(utf8);
  },
  web_host_request_text__deps: ['$webHost'],
  web_host_request_text: function () {
    webHost.pastesWanted++;
    setTimeout(function () {
      for (; webHost.pastesWanted > 0; webHost.pastesWanted--)
        webHost.push({ type: 9, surface: 0, x: 0, y: 0, button: 0, mods: 0, code: '', key: '',
                       text: '' });
    }, 0);
  },
  web_host_taken_text__deps: ['$webHost'],
  web_host_taken_text: function (out, capacity) {
    stringToUTF8(webHost.takenText, out, capacity);
  },

  // Takes the oldest input record: fills `record` (type, surface, x, y, button, mods, time) and
  // the code and key strings; 0 when there is none.
  web_host_next_input__deps: ['$webHost'],
  web_host_next_input: function (record, code, key, capacity) {
    var input = webHost.queue.shift();
    if (!input) return 0;
    var at = record >> 2;
    HEAP32[at] = input.type;
    HEAP32[at + 1] = input.surface;
    HEAP32[at + 2] = input.x;
    HEAP32[at + 3] = input.y;
    HEAP32[at + 4] = input.button;
    HEAP32[at + 5] = input.mods;
    HEAP32[at + 6] = input.time || 0;
    webHost.takenText = input.text || '';
    stringToUTF8(input.code, code, capacity);
    stringToUTF8(input.key, key, capacity);
    return 1;
  },
});
