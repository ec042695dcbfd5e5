// How a feature tells others that something changed: one list of listeners, called in
// the order they came.

// Gives { on(listener), emit(...values) }.
export function signal() {
  const listeners = [];
  return {
    on: (listener) => { listeners.push(listener); },
    emit: (...values) => { for (const listener of listeners) listener(...values); },
  };
}
