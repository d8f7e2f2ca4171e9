// The note on what is new in this version, compiled into the UI. The build checks that its
// front matter names this build's version.
import releaseNoteText from "../resources/release-note.md?raw";

export const releaseNote: string = releaseNoteText;
