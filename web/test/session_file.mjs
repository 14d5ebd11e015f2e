// The browser test's session files (session.txt, touch_session.txt): one step a line,
// "name: action action ...", blank lines and '#' comments left out.
export function parseSession(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const colon = line.indexOf(':');
    steps.push({ name: line.slice(0, colon).trim(),
                 keys: line.slice(colon + 1).trim().split(/\s+/).filter(Boolean) });
  }
  return steps;
}
