// The dial's 12 px filled glyphs: a lightning bolt for work, a coffee cup for a break.
export function BoltGlyph() {
  return (
    <svg width="12" height="12" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      <path d="M13 2 3 14h8l-1 8 10-12h-8l1-8z" />
    </svg>
  );
}

export function CupGlyph() {
  return (
    <svg width="12" height="12" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      <path d="M3 8h14v6a6 6 0 0 1-6 6H9a6 6 0 0 1-6-6V8zm14 1h1.5a3.5 3.5 0 0 1 0 7H17v-2h1.5a1.5 1.5 0 0 0 0-3H17V9zM7 2h2v4H7zm4 0h2v4h-2z" />
    </svg>
  );
}
