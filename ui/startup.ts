// What runs once the main view is on screen: each action starts in turn without waiting for
// the ones before it, and a failing one is reported and stops nothing else.
export type StartupAction = readonly [name: string, run: () => Promise<unknown>];

export function runStartupActions(actions: readonly StartupAction[]): Promise<void>[] {
  return actions.map(([name, run]) =>
    Promise.resolve()
      .then(run)
      .then(
        () => undefined,
        (error: unknown) => {
          console.error(`Start-up action "${name}" failed:`, error);
        },
      ),
  );
}

// Calls back once, after the frame that shows what React has just committed has been painted:
// an animation frame callback runs right before a paint, and a task queued from it runs after.
// Later calls do nothing, so StrictMode's second run of effects starts nothing again.
export function onceAfterPaint(callback: () => void): () => void {
  let scheduled = false;
  return () => {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      setTimeout(callback, 0);
    });
  };
}
