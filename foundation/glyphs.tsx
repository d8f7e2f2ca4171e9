import type { ReactNode } from "react";

// Every glyph of the UI: drawn in the current text colour on a 24-unit grid, as lines of the
// given weight or filled.
function Glyph({
  size,
  weight = 2,
  filled = false,
  className,
  children,
}: {
  size: number;
  weight?: number;
  filled?: boolean;
  className?: string | undefined;
  children: ReactNode;
}) {
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill={filled ? "currentColor" : "none"}
      stroke={filled ? "none" : "currentColor"}
      strokeWidth={weight}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

interface GlyphSize {
  size: number;
  weight?: number;
  className?: string;
}

export function GearGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size}>
      <circle cx="12" cy="12" r="3" />
      <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
    </Glyph>
  );
}

export function CrossGlyph({ size, weight }: GlyphSize) {
  return (
    <Glyph size={size} weight={weight}>
      <path d="M18 6 6 18M6 6l12 12" />
    </Glyph>
  );
}

export function MinusGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size}>
      <path d="M5 12h14" />
    </Glyph>
  );
}

export function PlusGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size}>
      <path d="M5 12h14M12 5v14" />
    </Glyph>
  );
}

export function CheckGlyph({ size, weight, className }: GlyphSize) {
  return (
    <Glyph size={size} weight={weight} className={className}>
      <path d="M5 12.5l4.5 4.5L19 7.5" />
    </Glyph>
  );
}

/** Points right; turned by its holder. */
export function ChevronGlyph({ size, weight, className }: GlyphSize) {
  return (
    <Glyph size={size} weight={weight} className={className}>
      <path d="M9 5.25l6.75 6.75L9 18.75" />
    </Glyph>
  );
}

export function PlayGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size} filled>
      <path d="M7 4.5v15a1 1 0 0 0 1.52.85l12-7.5a1 1 0 0 0 0-1.7l-12-7.5A1 1 0 0 0 7 4.5z" />
    </Glyph>
  );
}

export function PauseGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size} filled>
      <rect x="5" y="4" width="5" height="16" rx="1" />
      <rect x="14" y="4" width="5" height="16" rx="1" />
    </Glyph>
  );
}

// The pomodoro dial's marks: a lightning bolt for work, a coffee cup for a break.
export function BoltGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size} filled>
      <path d="M13 2 3 14h8l-1 8 10-12h-8l1-8z" />
    </Glyph>
  );
}

export function CupGlyph({ size }: GlyphSize) {
  return (
    <Glyph size={size} filled>
      <path d="M3 8h14v6a6 6 0 0 1-6 6H9a6 6 0 0 1-6-6V8zm14 1h1.5a3.5 3.5 0 0 1 0 7H17v-2h1.5a1.5 1.5 0 0 0 0-3H17V9zM7 2h2v4H7zm4 0h2v4h-2z" />
    </Glyph>
  );
}
