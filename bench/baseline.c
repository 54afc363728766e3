/* The calculator's loop at its plainest, as the yardstick for its cost:
 * fgets to read, strtof to convert, printf to write, and nothing else. A
 * line is one token: white space, then an operator or a number, then white
 * space alone. It runs the benchmark's streams alone, which hold no line
 * too long, no missing operand, no full stack and no bad input. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int blank(const char *text)
{
	while (isspace((unsigned char)*text))
		text++;
	return *text == '\0';
}

int main(void)
{
	char line[20];
	float values[20];
	int size = 0;

	while (fgets(line, sizeof line, stdin) != NULL && line[0] != '\n') {
		char *text = line;
		while (isspace((unsigned char)*text))
			text++;
		if (*text != '\0' && strchr("+-*/", *text) != NULL && blank(text + 1)) {
			float a = values[--size];
			float b = values[--size];
			values[size++] = *text == '+' ? b + a
					 : *text == '-' ? b - a
					 : *text == '*' ? b * a
							: b / a;
		} else {
			char *end;
			values[size++] = strtof(text, &end);
			if (end == text || !blank(end)) {
				puts("bad input");
				return 0;
			}
		}
		for (int i = 0; i < size; i++)
			printf("%.2f ", (double)values[i]);
		putchar('\n');
	}
	puts("no input");
	return 0;
}
