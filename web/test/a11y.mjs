// The browser test of the accessibility mirror: the page's elements with ARIA roles that stand
// for the program's windows and menus (twirly/platform/a11y/web_mirror.js), as Playwright's
// accessibility snapshot and role queries see them at each step of a keyboard session, the
// page's focus following the program's, the keys reaching the program whichever element
// has the page's focus; then a reader's clicks on the elements, and the program's focus
// following the reader's in a dialog.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const menuBar = (expanded = '', disabled = '') => [
  '  - menubar:',
  `    - menuitem "Options"${expanded === 'Options' ? ' [expanded]' : disabled}`,
  ...(expanded === 'Options' ? [
    '    - menu "Options":',
    '      - menuitem "Number and Increment..."',
    '      - separator',
    '      - menuitem "About Twirly..."',
    '      - menuitem "Exit"',
  ] : []),
  `    - menuitem "Background"${disabled}`,
  `    - menuitem "Foreground"${disabled}`,
];
const start = ['- application "Twirly":', ...menuBar(), '  - group'];
const colours = ['Black', 'Blue', 'Red', 'Pink', 'Green', 'Cyan', 'Yellow', 'White', 'Dark Gray',
                 'Dark Blue', 'Dark Red', 'Dark Pink', 'Dark Green', 'Dark Cyan', 'Brown',
                 'Light Gray'];
const backgroundOpen = [
  '- application "Twirly":',
  '  - menubar:',
  '    - menuitem "Options"',
  '    - menuitem "Background" [expanded]',
  '    - menu "Background":',
  ...colours.map((c) => `      - menuitemradio "${c}"${c === 'White' ? ' [checked]' : ''}`),
  '    - menuitem "Foreground"',
  '  - group',
];
const dialog = (disabled = '', number = '50') => [
  '  - dialog "TWIRLY Drawing Options":',
  '    - text: "TWIRLY Drawing Options Number of Boxes:"',
  `    - textbox "Number of Boxes:"${disabled}: "${number}"`,
  '    - text: "Increment Divisor:"',
  `    - textbox "Increment Divisor:"${disabled}: "20"`,
  `    - button "OK"${disabled}`,
  `    - button "Esc=Cancel"${disabled}`,
];
const optionsOpen = ['- application "Twirly":', ...menuBar('', ' [disabled]'), '  - group',
                     ...dialog()];
const messageBox = ['- application "Twirly":', ...menuBar('', ' [disabled]'), '  - group',
                    ...dialog(' [disabled]', '0'), '  - alertdialog "TWIRLY":',
                    '    - text: Values must be greater than zero.', '    - button "OK"'];

const problems = (...list) => list.filter((p) => p).join('; ');

// What tells whether the page's focus is on the one element `locator` finds: empty when it
// is.
const focusCheck = (page) => async (locator, what) => {
  const found = await locator.count();
  if (found !== 1) return `${found} elements for ${what}`;
  const on = await locator.evaluate((e) => e === document.activeElement);
  return on ? '' : `the page's focus is on ${await page.evaluate(() => {
    const e = document.activeElement;
    return `${e.tagName} ${e.getAttribute('role')} "${e.textContent || e.value || ''}"`;
  })}, not on ${what}`;
};

// Plays the session; `check(name, problem)` reports, `compareStep` (with the reference run of
// session.txt in `reference`) and `idle` are the browser test's own.
export async function checkAccessibility({ browser, url, check, idle, errors, compareStep,
                                           reference }) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                               { timeout: 30000 });
    await idle(page);
    const press = async (...keys) => {
      for (const key of keys) {
        await page.keyboard.press(key);
        await idle(page);
      }
    };
    // Empty when the page reads as `lines` (its accessibility snapshot, line for line).
    const reads = async (lines) => {
      const snapshot = await page.locator('body').ariaSnapshot();
      return snapshot === lines.join('\n') ? '' : `the page reads\n${snapshot}\nnot\n${lines.join('\n')}`;
    };
    const focused = focusCheck(page);
    // What the mirror changes from watch() to watched(): the attributes whose value changed
    // (element's text, attribute, value now) and the number of elements made or dropped.
    const watch = () => page.evaluate(() => {
      window.mutations = [];
      window.watcher = new MutationObserver((list) => window.mutations.push(...list));
      window.watcher.observe(document.body, { subtree: true, childList: true, attributes: true,
                                              attributeOldValue: true });
    });
    const watched = () => page.evaluate(() => {
      window.mutations.push(...window.watcher.takeRecords());
      window.watcher.disconnect();
      const records = window.mutations;
      const changed = records.filter((r) => r.type === 'attributes' && r.target.id &&
                                            r.oldValue !== r.target.getAttribute(r.attributeName))
        .map((r) => ({ text: r.target.textContent, attribute: r.attributeName,
                       now: r.target.getAttribute(r.attributeName) }));
      const made = records.filter((r) => r.type === 'childList' && r.target.closest('[id^="pm"]'))
        .reduce((n, r) => n + r.addedNodes.length + r.removedNodes.length, 0);
      return { changed, made, all: records.filter((r) => r.target.closest('[id^="pm"]')).length };
    });
    const role = (name, options) => page.getByRole(name, { exact: true, ...options });

    // The start: the menu bar's titles, none expanded, and the client with the focus. The
    // canvases are not read.
    const unhidden = await page.evaluate(
      () => document.querySelectorAll('canvas:not([aria-hidden="true"])').length);
    check('accessibility: at the start, the menu bar and the client, the canvases hidden',
          problems(await reads(start),
                   unhidden ? `${unhidden} canvases not aria-hidden` : '',
                   await role('menuitem', { name: 'Background', expanded: false }).count() === 1
                     ? '' : 'no collapsed "Background"',
                   await focused(role('group'), 'the client')));
    // Elements made once are kept as they are changed: the page keeps them.
    await page.evaluate(() => {
      window.firstElements = [...document.querySelectorAll('[id^="pm"]')];
    });

    // A pull-down open: its title expanded, its menu of radio items with one checked; the
    // page's focus moves with the program's from item to item.
    await press('Alt+b');
    const background = role('menu', { name: 'Background' });
    const checkedIn = async (menu) => menu.getByRole('menuitemradio', { checked: true })
      .evaluateAll((items) => items.map((e) => e.textContent).join(', '));
    check('accessibility: the Background pull-down open, White checked, the focus on Black',
          problems(await reads(backgroundOpen),
                   await role('menuitem', { name: 'Background', expanded: true }).count() === 1
                     ? '' : 'no expanded "Background"',
                   await checkedIn(background) === 'White' ? '' : `${await checkedIn(background)} checked`,
                   await focused(role('menuitemradio', { name: 'Black' }), 'Black')));
    await press('ArrowDown');
    check('accessibility: Down moves the page\'s focus to Blue',
          await focused(role('menuitemradio', { name: 'Blue' }), 'Blue'));
    // Red chosen: the pull-down closes, and of the checks only White's and Red's change, no
    // element made or dropped. Open again, Red alone is checked.
    await watch();
    await press('r');
    const choosing = await watched();
    const checks = choosing.changed.filter((c) => c.attribute === 'aria-checked')
      .map((c) => `${c.text} ${c.now}`).sort().join(', ');
    check('accessibility: choosing Red changes the checks of White and Red alone',
          problems(checks === 'Red true, White false' ? '' : `checks changed: ${checks}`,
                   choosing.made ? `${choosing.made} elements made or dropped` : ''));
    await press('Alt+b');
    const foreground = role('menu', { name: 'Foreground', includeHidden: true });
    check('accessibility: Red chosen is the one colour checked of the Background menu, Black ' +
          'of the Foreground menu',
          problems(await checkedIn(background) === 'Red' ? '' : `${await checkedIn(background)} checked`,
                   await foreground.getByRole('menuitemradio', { checked: true, includeHidden: true })
                     .evaluateAll((items) => items.map((e) => e.textContent).join(', ')) === 'Black'
                     ? '' : 'Foreground: not Black alone checked'));
    await press('Escape', 'Escape');
    check('accessibility: the pull-down closed, the focus back on the client',
          problems(await reads(start), await focused(role('group'), 'the client')));
    // A key that changes nothing the tree holds changes no element.
    await watch();
    await press('Shift');
    const still = await watched();
    check('accessibility: a key that changes nothing changes no element',
          still.all ? `${still.all} changes of the mirror` : '');

    // The options dialog: modal, each field a textbox named by its label, the focus on the
    // first field.
    await press('Alt+o');
    check('accessibility: the Options pull-down',
          problems(await reads(['- application "Twirly":', ...menuBar('Options'), '  - group']),
                   await focused(role('menuitem', { name: 'Number and Increment...' }),
                                 'Number and Increment...')));
    await press('n');
    const number = role('textbox', { name: 'Number of Boxes:' });
    const label = await number.evaluate((e) => {
      const by = document.getElementById(e.getAttribute('aria-labelledby'));
      return by && by.textContent;
    }).catch((e) => e.message);
    check('accessibility: the options dialog, modal, its fields labelled, the focus on the first',
          problems(await reads(optionsOpen),
                   await role('dialog', { name: 'TWIRLY Drawing Options' })
                     .getAttribute('aria-modal') === 'true' ? '' : 'the dialog not aria-modal',
                   label === 'Number of Boxes:' ? '' : `the field labelled by ${label}`,
                   await focused(number, 'the "Number of Boxes:" field')));

    // The keys are the program's whichever element has the page's focus: typed with the page's
    // focus on an element the program's cannot follow it to (a menu title, disabled while the
    // dialog is open), a digit goes to the field with the program's focus, and Tab moves the
    // program's focus, which the page's follows.
    await role('menuitem', { name: 'Options' }).focus();
    await idle(page);
    await press('7');
    const typed = await number.inputValue();
    await press('Tab');
    check('accessibility: keys reach the program with the page\'s focus on another element',
          problems(typed === '7' ? '' : `the field shows "${typed}" after 7, not "7"`,
                   await focused(role('textbox', { name: 'Increment Divisor:' }),
                                 'the "Increment Divisor:" field')));

    // The message box: an alert dialog whose text describes it, the focus on its button, then
    // back on the field.
    await press('Shift+Tab', 'End', 'Backspace', '0', 'Enter');
    const alert = role('alertdialog', { name: 'TWIRLY' });
    const described = await alert.evaluate((e) => {
      const by = document.getElementById(e.getAttribute('aria-describedby'));
      return by && by.textContent;
    }).catch((e) => e.message);
    check('accessibility: the message box, its text read, the focus on its button',
          problems(await reads(messageBox),
                   described === 'Values must be greater than zero.'
                     ? '' : `the alert described by ${described}`,
                   await focused(alert.getByRole('button', { name: 'OK' }), "the message box's OK")));
    await press('Enter');
    check('accessibility: the message box gone, the focus back on the field',
          problems(await alert.count() === 0 ? '' : 'the alert dialog is still there',
                   await focused(number, 'the "Number of Boxes:" field')));
    await press('Escape');
    const kept = await page.evaluate(() => window.firstElements.every(
      (e) => e.isConnected && document.getElementById(e.id) === e));
    check('accessibility: the dialog gone, the focus on the client, the first elements kept',
          problems(await reads(start), await focused(role('group'), 'the client'),
                   kept ? '' : 'an element of the start was made anew or dropped'));

    await readerActions({ page: await context.newPage(), url, check, idle, errors, compareStep,
                          reference });
  } finally {
    await context.close();
  }
}

// A reader's click on an element is the click event it sends to the element itself (as
// Chromium does for an assistive technology's action); Playwright's click() would be a mouse
// at the element's place, where the canvases are. On a fresh page: the menu titles open their
// pull-downs, a colour item chooses it, as the keys would have, a disabled item does nothing;
// in the options dialog the program's focus follows the reader's to a field and a button, and
// a click on a button presses it.
async function readerActions({ page, url, check, idle, errors, compareStep, reference }) {
  const focused = focusCheck(page);
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                             { timeout: 30000 });
  const role = (name, options) => page.getByRole(name, { exact: true, ...options });
  await role('menuitem', { name: 'Options' }).waitFor({ state: 'attached', timeout: 30000 });
  await idle(page);
  // The program has handled the click once it is idle again: the mirror shows its answer.
  const click = async (locator) => {
    await locator.dispatchEvent('click');
    await idle(page);
  };
  const expanded = async (title) =>
    await role('menuitem', { name: title, expanded: true }).count() === 1 &&
    await role('menu', { name: title }).isVisible();
  const checkedIn = (menu) => role('menu', { name: menu, includeHidden: true })
    .getByRole('menuitemradio', { checked: true, includeHidden: true })
    .evaluateAll((items) => items.map((e) => e.textContent).join(', '));

  await click(role('menuitem', { name: 'Options' }));
  check('reader: a click on the Options title opens its pull-down',
        await expanded('Options') ? '' : 'Options not expanded, or its menu not shown');
  await click(role('menuitem', { name: 'Background' }));
  check('reader: a click on the Background title with Options open opens Background instead',
        await expanded('Background') && !await expanded('Options')
          ? '' : 'Background not expanded alone');
  await click(role('menu', { name: 'Background' }).getByRole('menuitemradio', { name: 'Red', exact: true }));
  const manifest = JSON.parse(readFileSync(join(reference, 'manifest.json'), 'utf8'));
  check('reader: a click on Red chooses it: checked alone, the pull-down closed, the picture ' +
        "the keys' (step background-red)",
        problems(await checkedIn('Background') === 'Red' ? '' : `${await checkedIn('Background')} checked`,
                 await role('menuitem', { name: 'Background', expanded: false }).count() === 1
                   ? '' : 'Background still expanded',
                 await compareStep(page, 'background-red',
                                   manifest.steps.find((s) => s.name === 'background-red'),
                                   reference)));

  // The options dialog by clicks; with it open, the disabled menu bar takes none.
  await click(role('menuitem', { name: 'Options' }));
  await click(role('menuitem', { name: 'Number and Increment...' }));
  const dialog = role('dialog', { name: 'TWIRLY Drawing Options' });
  const number = role('textbox', { name: 'Number of Boxes:' });
  const divisor = role('textbox', { name: 'Increment Divisor:' });
  const opened = await dialog.count() === 1 ? '' : 'no options dialog';
  await click(role('menuitem', { name: 'Foreground' }));
  check('reader: the options dialog opened by clicks, its field focused; a click on a disabled ' +
        'title does nothing',
        problems(opened, await focused(number, 'the "Number of Boxes:" field'),
                 await role('menuitem', { name: 'Foreground', expanded: true }).count()
                   ? 'Foreground expanded' : '',
                 await dialog.count() === 1 ? '' : 'the dialog is gone'));

  // The reader moves the page's focus to the second field: the program's follows, so that a
  // digit goes there, and Tab goes on from there to OK.
  await divisor.focus();
  await idle(page);
  await page.keyboard.press('3');
  await idle(page);
  const values = `${await number.inputValue()} ${await divisor.inputValue()}`;
  await page.keyboard.press('Tab');
  await idle(page);
  check("reader: the program's focus follows the reader's to a field",
        problems(values === '50 3' ? '' : `the fields read "${values}" after 3, not "50 3"`,
                 await focused(role('button', { name: 'OK' }), 'OK, after Tab')));
  // And to a button: Tab from Cancel goes round to the first field.
  await role('button', { name: 'Esc=Cancel' }).focus();
  await idle(page);
  await page.keyboard.press('Tab');
  await idle(page);
  check("reader: the program's focus follows the reader's to a button",
        await focused(number, 'the "Number of Boxes:" field, after Tab from Esc=Cancel'));

  // A click on Cancel presses it: the dialog goes, its changes with it, and the focus is the
  // client's again.
  await click(role('button', { name: 'Esc=Cancel' }));
  check('reader: a click on Esc=Cancel closes the dialog',
        problems(await dialog.count() === 0 ? '' : 'the dialog is still there',
                 await focused(role('group'), 'the client')));
  await page.close();
}
