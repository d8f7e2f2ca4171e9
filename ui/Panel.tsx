import type { ReactNode } from "react";

// Every panel of the main view: full column width, 16 px inside, on the surface colour.
export function Panel({ className = "", children }: { className?: string; children?: ReactNode }) {
  return <section className={`w-full bg-gray-200 p-4 transition-colors dark:bg-surface-dark ${className}`}>{children}</section>;
}
