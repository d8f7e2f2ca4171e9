// The main view. The task list, the timers and today's history take their places here as
// they are built; until then the window shows the product's frame.
export function App() {
  return (
    <main className="flex h-screen flex-col">
      <header className="flex items-center gap-2 border-b border-gray-200 px-4 py-2 dark:border-gray-700">
        <img src="/icon.svg" alt="" className="h-6 w-6" />
        <h1 className="text-sm font-semibold">Nubo</h1>
      </header>
    </main>
  );
}
