import { MinusGlyph, PlusGlyph } from "../../foundation/glyphs";
import { type DurationRange, minutesLabel, stepDown, stepUp } from "./durationStep";
import { softButton } from "./softButton";

const stepButton = `flex size-10 shrink-0 items-center justify-center rounded-lg ${softButton}`;

// One duration in seconds, shown in minutes, moved a step at a time. Every press hands the new
// value to the setter at once, also when it is the same value at either end.
export function DurationStepper({
  value,
  range,
  onChange,
  label,
}: {
  value: number;
  range: DurationRange;
  onChange: (seconds: number) => void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="flex items-center gap-3">
      <button
        type="button"
        aria-label="減らす"
        className={stepButton}
        onClick={() => {
          onChange(stepDown(value, range));
        }}
      >
        <MinusGlyph size={20} />
      </button>
      <output className="min-w-0 flex-1 text-center font-mono text-xl">{minutesLabel(value)}</output>
      <button
        type="button"
        aria-label="増やす"
        className={stepButton}
        onClick={() => {
          onChange(stepUp(value, range));
        }}
      >
        <PlusGlyph size={20} />
      </button>
    </div>
  );
}
