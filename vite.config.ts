import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vite";

// The UI's page lives in ui/; the code it imports sits in the subsystem folders beside it.
// CMake passes --outDir into the build tree, where the resource embedder picks the files up.
export default defineConfig({
  root: "ui",
  base: "/",
  plugins: [tailwindcss()],
  build: {
    emptyOutDir: true,
    target: "es2022",
  },
  server: { fs: { allow: [".."] } },
});
