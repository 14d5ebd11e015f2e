// The page's side of the browser's accessibility adapter (web_adapter.cpp): an element with an
// ARIA role for each node of the tree, element 'pm' + id, under its parent's, out of sight
// beneath the canvases. A menu bar title is two elements, its menuitem and, beside it, the
// menu of its pull-down ('pm' + id + 'm'), which holds the items and is shown while the title
// is expanded. An entry field's element is the page's editable element (web_host.js), which
// the on-screen keyboard types through. Keys go to the program whichever element has the focus:
// the page hears them on the window. A reader's click and focus on an element go to the
// program's adapter (web_a11y_act, web_adapter.cpp).
mergeInto(LibraryManager.library, {
  $webMirror: {
    // The first tree, a few dozen elements and a focus that makes the page lay itself out,
    // is built once the program's first picture has been painted: until then each call waits
    // here, its texts read at once, and all are made in order in a task after that paint.
    waiting: [],
    later: function (call) {
      var m = webMirror;
      if (!m.waiting) return call();
      if (m.waiting.push(call) === 1)
        requestAnimationFrame(function () {
          setTimeout(function () {
            var calls = m.waiting;
            m.waiting = null;
            calls.forEach(function (c) { c(); });
          });
        });
    },
    // The role of each a11y::Role, in its order: application, frame, panel, menu bar, menu
    // (a bar title), menu item, radio menu item, separator, dialog, alert, label, entry, push
    // button. A frame is the page itself and a label plain text: no role.
    roles: ['application', '', 'group', 'menubar', 'menuitem', 'menuitem', 'menuitemradio',
            'separator', 'dialog', 'alertdialog', '', '', 'button'],
    el: function (id) {
      return document.getElementById('pm' + id);
    },
    // The program's own focus moves are not asked back of it.
    ask: function (c) {
      var id = +c.target.id.slice(2), focus = c.type === 'focusin';
      if (id && !(focus && c.target === webMirror.focused) && _web_a11y_act(id, focus))
        webHost.push({ type: 10, code: '', key: '' });
    },
    // Sets attribute `name` to `value`, or takes it away for null.
    set: function (e, name, value) {
      if (value === null) e.removeAttribute(name);
      else e.setAttribute(name, value);
    },
  },

  // States: a11y::state's bits.
  web_a11y_put__deps: ['$webMirror', '$webHost'],
  web_a11y_put: function (id, parent, next, role, states, name, key, text, caret, label) {
    name = UTF8ToString(name);
    key = UTF8ToString(key);
    text = UTF8ToString(text);
    webMirror.later(function () {
      var m = webMirror, set = m.set, e = m.el(id), r = m.roles[role], menu = m.el(id + 'm');
      if (!e) {
        e = role === 11 ? webHost.makeField() : document.createElement('div');
        e.id = 'pm' + id;
        set(e, 'role', r || null);
        // Fields, buttons and menu items take a reader's focus.
        if (states & 128) e.tabIndex = -1;
        var under = parent ? m.el(parent + 'm') || m.el(parent) : document.body;
        under.insertBefore(e, next ? m.el(next) : null);
        if (!parent) {
          e.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;overflow:hidden;' +
                            'opacity:0;pointer-events:none;z-index:0';
          // A reader's click on an element (a tap through it on a phone) asks for the node's
          // action; its focus moved to an element, for the program's focus to follow. Either
          // is done once the program is woken.
          e.onclick = m.ask;
          e.addEventListener('focusin', m.ask);
        }
        if (role === 4) {
          menu = document.createElement('div');
          menu.id = e.id + 'm';
          set(menu, 'role', 'menu');
          set(e, 'aria-haspopup', 'menu');
          set(e, 'aria-controls', menu.id);
          under.insertBefore(menu, e.nextSibling);
        }
        // The message box's text.
        if (role === 10 && under.getAttribute('role') === 'alertdialog')
          set(under, 'aria-describedby', e.id);
      }
      e.hidden = !(states & 8);
      // Menu items and buttons are named by their text, dialogs and groups by a label.
      if (/^(4|5|6|10|12)$/.test(role)) {
        if (e.textContent !== name) e.textContent = name;
      } else if (r && role !== 7) {
        set(e, 'aria-label', name || null);
      }
      set(e, 'aria-keyshortcuts', key || null);
      set(e, 'aria-disabled', states & 128 && !(states & 4) ? 'true' : null);
      set(e, 'aria-checked', role === 6 ? !!(states & 2) + '' : null);
      set(e, 'aria-modal', role === 8 || role === 9 ? !!(states & 32) + '' : null);
      if (menu) {
        set(e, 'aria-expanded', !!(states & 64) + '');
        set(menu, 'aria-label', name);
        menu.hidden = !(states & 64);
      }
      if (role === 11) {
        set(e, 'aria-labelledby', label ? 'pm' + label : null);
        e.told = text;
        e.toldCaret = caret;
        webHost.showTold(e);
      }
    });
  },

  web_a11y_drop__deps: ['$webMirror'],
  web_a11y_drop: function (id) {
    webMirror.later(function () {
      [webMirror.el(id), webMirror.el(id + 'm')].forEach(function (e) {
        if (e) e.remove();
      });
    });
  },

  // The element of the program's focus takes the page's; an entry field's goes over the field
  // (web_host_text_field told where), so that a phone keeps it in view and brings up its
  // keyboard.
  web_a11y_focus__deps: ['$webMirror', '$webHost'],
  web_a11y_focus: function (id) {
    webMirror.later(function () {
      var e = webMirror.el(id);
      if (!e) return;
      if (e.tagName === 'INPUT') webHost.placeField(e);
      else if (!e.hasAttribute('tabindex')) e.tabIndex = -1;
      webMirror.focused = e;
      e.focus({ preventScroll: true });
    });
  },
});
