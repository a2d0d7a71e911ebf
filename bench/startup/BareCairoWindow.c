/* The reference window of the benchmarks under Xvfb: a bare SDL2 window with a software surface
   that Cairo paints, one label on the editor's window colour. The start-up measurement waits for
   its first frame; the input-to-pixels measurement types into it: a key press adds a letter at
   the label's end (the next takes it away again) and paints and presents the window, as a bare
   text field would. Runs until its close. */
#include <SDL.h>
#include <cairo.h>
#include <string.h>

static void PaintLabel(SDL_Window* window, const char* label) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    cairo_surface_t* target = cairo_image_surface_create_for_data(surface->pixels, CAIRO_FORMAT_RGB24,
                                                                  surface->w, surface->h, surface->pitch);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0x1B / 255.0, 0x1D / 255.0, 0x21 / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.92);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, 20, 30);
    cairo_show_text(cr, label);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    SDL_UpdateWindowSurface(window);
}

int main(void) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("BareCairoWindow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1200, 600, SDL_WINDOW_SHOWN);
    if (window == NULL) {
        return 1;
    }
    char label[64] = "Skylet Preset Editor ";
    PaintLabel(window, label);
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_KEYDOWN) {
            /* A letter typed at the end of the label, then taken away by the next key. */
            const size_t length = strlen(label);
            if (label[length - 1] == 'x') {
                label[length - 1] = '\0';
            } else {
                label[length] = 'x';
                label[length + 1] = '\0';
            }
            PaintLabel(window, label);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_UpdateWindowSurface(window);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
