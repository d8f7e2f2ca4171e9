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
